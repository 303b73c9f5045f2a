// The power spectrum window's page: header with the FFT selector, tags, peak and cursor
// readouts and the CSV actions; the level axis, the curve canvas with its cursor line and peak
// marker, the frequency axis; the footer and the loading notice. Arithmetic is in the plot
// module; the state is the page model's.

import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type PointerEvent,
} from "react";
import {
  cursorReading,
  curveSquares,
  findPeak,
  frequencyTicks,
  levelFraction,
  levelLabels,
  levelMapping,
  plotBand,
  type LevelMapping,
  type PlotBand,
} from "../../analysis/power-spectrum/spectrum-plot";
import { powerSpectrumCsv } from "../../analysis/power-spectrum/spectrum-csv";
import type { PowerSpectrumPoint } from "../../analysis/power-spectrum/power-spectrum-types";
import { animationFrames } from "../../analysis/graph-drawing/graph-drawing";
import type { TranslationKey } from "../../i18n/en";
import { formatFrequency } from "../../i18n/formatters";
import { useLocalization } from "../../i18n/localization-context";
import { invokeCommand, isDialogCancelled } from "../../platform/invoke";
import { FFT_SIZES } from "../../settings/settings-types";
import type { PageAppearance } from "../windows/page-appearance";
import type { PowerSpectrumPageModel } from "./power-spectrum-page-model";
import { framePacedDrawing, type FramePacedDrawing } from "./frame-paced-drawing";
import "./power-spectrum-page.css";

const CURVE_COLOUR = "#197b9d";
const COLOURS = {
  light: { background: "#ffffff", grid: "#e3eaef" },
  dark: { background: "#111824", grid: "#273c50" },
};
const GRID_LINES = 7;

const WINDOW_KIND_KEYS: Partial<Record<string, TranslationKey>> = {
  hann: "settings.window.hann",
  hamming: "settings.window.hamming",
  blackman: "settings.window.blackman",
  cosine: "settings.window.cosine",
  parzen: "settings.window.parzen",
  rectangular: "settings.window.rectangular",
};

function drawPlot(
  canvas: HTMLCanvasElement,
  values: readonly PowerSpectrumPoint[] | null,
  band: PlotBand,
  mapping: LevelMapping,
  dark: boolean,
): void {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
  const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const context = canvas.getContext("2d");
  if (context === null) return;
  context.imageSmoothingEnabled = false;
  const colours = dark ? COLOURS.dark : COLOURS.light;
  context.fillStyle = colours.background;
  context.fillRect(0, 0, width, height);
  context.fillStyle = colours.grid;
  for (let k = 0; k < GRID_LINES; k += 1) {
    const y = Math.min(height - 1, Math.round((k / (GRID_LINES - 1)) * height));
    context.fillRect(0, y, width, 1);
  }
  if (values === null || values.length === 0) return;
  const { size, corners } = curveSquares(values, band, width, height, mapping, ratio);
  context.fillStyle = CURVE_COLOUR;
  for (const { x, y } of corners) context.fillRect(x, y, size, size);
}

type Status = { key: TranslationKey; detail?: string } | null;

export function PowerSpectrumPage(props: {
  model: PowerSpectrumPageModel;
  appearance: PageAppearance;
}) {
  const { model, appearance } = props;
  const { t } = useLocalization();
  const state = useSyncExternalStore(model.subscribe, model.getSnapshot);
  const { darkTheme } = useSyncExternalStore(appearance.subscribe, appearance.getSnapshot);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [status, setStatus] = useState<Status>(null);
  useEffect(() => model.listen(), [model]);

  const { result, loading, cursor } = state;
  const band = plotBand(result);
  const values = result?.values ?? null;
  const scale = result?.settings.logarithmic === false ? "linear" : "decibels";
  const mapping = useMemo(() => levelMapping(scale, values ?? []), [scale, values]);
  const peak = useMemo(() => (values === null ? null : findPeak(values)), [values]);
  const drawn = loading ? null : values;

  // One pacer for the canvas's life: a resize redraws, at most once per display frame.
  const latestDrawing = useRef<() => void>(() => undefined);
  const pacing = useRef<FramePacedDrawing | null>(null);
  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (canvas === null) return;
    const pacer = framePacedDrawing(() => latestDrawing.current(), animationFrames);
    pacing.current = pacer;
    const observer = new ResizeObserver(() => pacer.request());
    observer.observe(canvas);
    return () => {
      observer.disconnect();
      pacer.cancel();
      pacing.current = null;
    };
  }, []);

  // A new result or theme is drawn in the same task that brought it, unless this frame already
  // has a drawing; then the frame's end draws the latest.
  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (canvas === null) return;
    latestDrawing.current = () => drawPlot(canvas, drawn, band, mapping, darkTheme);
    pacing.current?.request();
  }, [drawn, band.fmin, band.fmax, mapping, darkTheme]); // eslint-disable-line react-hooks/exhaustive-deps -- the band is compared by its two numbers

  const onPointerMove = (event: PointerEvent<HTMLCanvasElement>) => {
    if (values === null) return;
    const box = event.currentTarget.getBoundingClientRect();
    model.setCursor(cursorReading(values, band, (event.clientX - box.left) / box.width));
  };

  const saveCsv = async () => {
    if (result === null) return;
    try {
      const path = await invokeCommand<string>("save_csv_file", {
        path: null,
        content: powerSpectrumCsv(result),
        saveAs: true,
        kind: "powerSpectrum",
      });
      setStatus({ key: "workspace.power.csvSaved", detail: path });
    } catch (error) {
      if (isDialogCancelled(error)) return;
      console.error("Unable to save the power spectrum CSV.", error);
      setStatus({ key: "workspace.power.csvFailed" });
    }
  };

  const copyCsv = async () => {
    if (result === null) return;
    try {
      await navigator.clipboard.writeText(powerSpectrumCsv(result));
      setStatus({ key: "workspace.power.csvCopied" });
    } catch (error) {
      console.error("Unable to copy the power spectrum CSV.", error);
      setStatus({ key: "workspace.power.csvFailed" });
    }
  };

  const fraction = (frequency: number) =>
    Math.min(1, Math.max(0, (frequency - band.fmin) / (band.fmax - band.fmin)));
  const windowKey = result === null ? undefined : WINDOW_KIND_KEYS[result.settings.windowKind];
  const peakShown = peak !== null && !loading;

  return (
    <main
      className="power-page"
      data-view="powerSpectrum"
      onContextMenu={(event) => event.preventDefault()}
    >
      <header className="power-header">
        <h1 className="power-title">{t("workspace.power.title")}</h1>
        {result !== null && (
          <>
            <label className="power-fft">
              <span>FFT</span>
              <select
                aria-label={t("settings.power.fftSize")}
                title={t("settings.power.fftSize")}
                value={state.pickedFftSize ?? result.settings.fftSize}
                onChange={(event) => model.pickFftSize(Number(event.target.value))}
              >
                {FFT_SIZES.map((size) => (
                  <option key={size} value={size}>
                    {size}
                  </option>
                ))}
              </select>
            </label>
            <span className="power-tag">
              {windowKey === undefined ? result.settings.windowKind : t(windowKey)}
            </span>
            <span className="power-tag">
              {scale === "decibels" ? "dB" : t("workspace.power.linear")}
            </span>
            <span className="power-readout" aria-label={t("workspace.power.peak")}>
              {peakShown
                ? `${t("workspace.power.peak")} ${formatFrequency(peak.frequency)} · ${peak.decibels.toFixed(1)} dB`
                : ""}
            </span>
            <span className="power-readout" aria-live="polite">
              {cursor === null
                ? ""
                : `${formatFrequency(cursor.frequency)} · ${cursor.decibels.toFixed(1)} dB`}
            </span>
            <span className="power-actions">
              <button type="button" onClick={() => void copyCsv()}>
                {t("workspace.power.copyCsv")}
              </button>
              <button type="button" onClick={() => void saveCsv()}>
                {t("workspace.power.saveCsv")}
              </button>
            </span>
          </>
        )}
      </header>
      <section className="power-chart">
        <div className="power-levels" aria-hidden="true">
          {levelLabels(mapping).map((label, k) => (
            <span key={k}>{label}</span>
          ))}
        </div>
        <div className="power-plot">
          <canvas
            ref={canvasRef}
            role="img"
            aria-label={t("workspace.power.title")}
            onPointerMove={onPointerMove}
            onPointerLeave={() => model.setCursor(null)}
          />
          {cursor !== null && !loading && (
            <>
              <div className="power-cursor-line" style={{ left: `${cursor.fraction * 100}%` }} />
              <div
                className="power-cursor-dot"
                style={{
                  left: `${cursor.fraction * 100}%`,
                  top: `${levelFraction(cursor.decibels, mapping) * 100}%`,
                }}
              />
            </>
          )}
          {peakShown && (
            <div
              className="power-peak-marker"
              style={{
                left: `${fraction(peak.frequency) * 100}%`,
                top: `${levelFraction(peak.decibels, mapping) * 100}%`,
              }}
            />
          )}
          {loading && (
            <div className="power-loading" role="status">
              <span className="power-spinner" aria-hidden="true" />
              {t("workspace.power.loading")}
            </div>
          )}
        </div>
        <div className="power-frequencies" aria-hidden="true">
          {frequencyTicks(band).map((frequency, k) => (
            <span key={k}>{formatFrequency(frequency)}</span>
          ))}
        </div>
      </section>
      <footer className="power-footer">
        <span>{result?.interval ?? t("workspace.power.noSequence")}</span>
        {status !== null && (
          <span className="power-status" role="status">
            {t(status.key)}
            {status.detail === undefined ? "" : ` ${status.detail}`}
          </span>
        )}
      </footer>
    </main>
  );
}
