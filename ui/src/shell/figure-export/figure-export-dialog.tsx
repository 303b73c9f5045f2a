// The "Save canvas" dialog: format, resolution, size and title fields bound to the figure
// export's settings, the live preview composed again whenever they change, and Cancel / Save.
// Composing and saving are the figure export's; this view only shows its state.
import { useEffect, useRef, useState, useSyncExternalStore, type FormEvent } from "react";
import { useLocalization } from "../../i18n/localization-context";
import type { FigureFormat } from "../../analysis/figure/encode-figure";
import {
  CANVAS_EXPORT_DPIS,
  CANVAS_EXPORT_FORMATS,
  isCanvasExportDpi,
  previewSize,
  sizeFromField,
} from "./canvas-export-settings";
import type { FigureExport } from "./figure-export";
import "./figure-export.css";

const FORMAT_LABELS: Record<FigureFormat, string> = { png: "PNG", jpg: "JPG", svg: "SVG" };

/**
 * A number field whose text can be edited freely (even emptied) while it shows the value it was
 * typed for; a value changed from outside (a new resolution) replaces the text.
 */
function SizeField(props: { label: string; value: number; onChange(value: number): void }) {
  const [edit, setEdit] = useState({ text: String(props.value), value: props.value });
  const text = edit.value === props.value ? edit.text : String(props.value);
  return (
    <label className="dialog-field">
      <span>{props.label}</span>
      <input
        type="number"
        min={1}
        step={10}
        value={text}
        onChange={(event) => {
          const value = sizeFromField(event.target.value, props.value);
          setEdit({ text: event.target.value, value });
          if (value !== props.value) props.onChange(value);
        }}
        onBlur={() => setEdit({ text: String(props.value), value: props.value })}
      />
    </label>
  );
}

function FigurePreview(props: { exporter: FigureExport<HTMLCanvasElement> }) {
  const { t } = useLocalization();
  const { settings, previewLimits } = useSyncExternalStore(
    props.exporter.subscribe,
    props.exporter.getSnapshot,
  );
  const holder = useRef<HTMLDivElement>(null);
  const { canvasExportWidth: width, canvasExportHeight: height } = settings;
  const { canvasExportDpi: dpi, canvasExportShowTitle: showTitle } = settings;
  useEffect(() => {
    const element = holder.current;
    if (element === null) return;
    const size = previewSize(width, height, previewLimits);
    let canvas: HTMLCanvasElement | null = null;
    try {
      canvas = props.exporter.createDisplayedCanvasPreview(size.width, size.height);
    } catch (error) {
      console.error("Unable to create the canvas export preview.", error);
    }
    if (canvas === null) {
      element.replaceChildren();
      return;
    }
    // Shown as a picture, not as the canvas itself: a live canvas in the page holds its frames
    // back for seconds while the figure worker draws and encodes a large figure.
    let current = true;
    let url: string | null = null;
    canvas.toBlob((blob) => {
      if (!current || blob === null) return;
      url = URL.createObjectURL(blob);
      const image = new Image(size.width, size.height);
      image.alt = "";
      image.src = url;
      element.replaceChildren(image);
    });
    return () => {
      current = false;
      if (url !== null) URL.revokeObjectURL(url);
    };
    // The resolution is listed because the preview is composed again when it changes.
  }, [props.exporter, width, height, dpi, showTitle, previewLimits]);
  return (
    <figure className="figure-preview">
      <figcaption>{t("modal.canvas.preview")}</figcaption>
      <div
        ref={holder}
        className="figure-preview-image"
        role="img"
        aria-label={t("modal.canvas.preview")}
        style={{ maxWidth: previewLimits.maxWidth, maxHeight: previewLimits.maxHeight }}
      />
    </figure>
  );
}

function SaveCanvasDialog(props: { exporter: FigureExport<HTMLCanvasElement> }) {
  const { t } = useLocalization();
  const { exporter } = props;
  const { settings, saving } = useSyncExternalStore(exporter.subscribe, exporter.getSnapshot);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void exporter.exportDisplayedCanvas();
  };
  return (
    <div className="dialog-backdrop">
      <form
        className="dialog figure-export-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="figure-export-title"
        aria-busy={saving}
        // Sizes are cleaned by the export itself; the browser's step check would refuse 3000,
        // which is not 1 plus a multiple of 10.
        noValidate
        onSubmit={submit}
        onKeyDown={(event) => {
          if (event.key === "Escape") exporter.closeCanvasExportDialog();
        }}
      >
        <h2 id="figure-export-title">{t("modal.canvas.title")}</h2>
        <div className="figure-export-fields">
          <label className="dialog-field">
            <span>{t("modal.canvas.format")}</span>
            <select
              value={settings.canvasExportFormat}
              onChange={(event) => exporter.setFormat(event.target.value as FigureFormat)}
            >
              {CANVAS_EXPORT_FORMATS.map((format) => (
                <option key={format} value={format}>
                  {FORMAT_LABELS[format]}
                </option>
              ))}
            </select>
          </label>
          <label className="dialog-field">
            <span>{t("modal.canvas.resolution")}</span>
            <select
              value={settings.canvasExportDpi}
              onChange={(event) => {
                const dpi = Number(event.target.value);
                if (isCanvasExportDpi(dpi)) exporter.setResolution(dpi);
              }}
            >
              {CANVAS_EXPORT_DPIS.map((dpi) => (
                <option key={dpi} value={dpi}>
                  {`${dpi} DPI`}
                </option>
              ))}
            </select>
          </label>
          <SizeField
            label={t("modal.canvas.width")}
            value={settings.canvasExportWidth}
            onChange={(width) => exporter.setSize({ width })}
          />
          <SizeField
            label={t("modal.canvas.height")}
            value={settings.canvasExportHeight}
            onChange={(height) => exporter.setSize({ height })}
          />
        </div>
        <label className="dialog-check">
          <input
            type="checkbox"
            checked={settings.canvasExportShowTitle}
            onChange={(event) => exporter.setShowTitle(event.target.checked)}
          />
          <span>{t("modal.canvas.showTitle")}</span>
        </label>
        <FigurePreview exporter={exporter} />
        <p className="dialog-hint">{t("modal.canvas.description")}</p>
        <div className="dialog-actions">
          <button type="button" onClick={() => exporter.closeCanvasExportDialog()}>
            {t("common.cancel")}
          </button>
          <button type="submit" className="primary" disabled={saving}>
            {saving && <span className="figure-export-busy" aria-hidden="true" />}
            {t("common.save")}
          </button>
        </div>
      </form>
    </div>
  );
}

/** The "Save canvas" dialog while it is open. */
export function FigureExportDialog(props: { exporter: FigureExport<HTMLCanvasElement> }) {
  const { dialogOpen } = useSyncExternalStore(props.exporter.subscribe, props.exporter.getSnapshot);
  return dialogOpen ? <SaveCanvasDialog exporter={props.exporter} /> : null;
}
