// The frame's dialogs: the unsaved-changes prompt and the file properties window. Their texts
// come from the frame-texts module and their answers go back to the frame; nothing is kept here.

import { useLocalization } from "../../i18n/localization-context";
import type { AudioDocumentState } from "../../document/audio-document-store";
import type { FileProperties } from "../../document/document-commands";
import { filePropertiesSections, type PropertyRow } from "./frame-texts";

export function UnsavedPrompt(props: {
  saving: boolean;
  onAnswer(answer: "cancel" | "no" | "yes"): void;
}) {
  const { t } = useLocalization();
  // Pressing outside the prompt does nothing: the backdrop has no handler.
  return (
    <div className="dialog-backdrop">
      <section
        className="dialog unsaved-prompt"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="unsaved-prompt-title"
      >
        <h2 id="unsaved-prompt-title">{t("modal.unsaved.title")}</h2>
        <p>{t("modal.unsaved.fileMessage")}</p>
        <div className="dialog-actions">
          <button type="button" disabled={props.saving} onClick={() => props.onAnswer("cancel")}>
            {t("common.cancel")}
          </button>
          <button
            type="button"
            className="danger"
            disabled={props.saving}
            onClick={() => props.onAnswer("no")}
          >
            {t("common.no")}
          </button>
          <button
            type="button"
            className="primary"
            disabled={props.saving}
            onClick={() => props.onAnswer("yes")}
          >
            {t("common.yes")}
          </button>
        </div>
      </section>
    </div>
  );
}

/** A dialog's small caption, its title and its "×" close button. */
export function DialogHeader(props: {
  caption: string;
  title: string;
  titleId: string;
  onClose(): void;
}) {
  const { t } = useLocalization();
  return (
    <header className="dialog-header">
      <div>
        <div className="dialog-caption">{props.caption}</div>
        <h2 id={props.titleId}>{props.title}</h2>
      </div>
      <button
        type="button"
        className="dialog-close"
        title={t("common.close")}
        aria-label={t("common.close")}
        onClick={props.onClose}
      >
        ×
      </button>
    </header>
  );
}

function PropertySection(props: {
  title: string;
  rows: readonly PropertyRow[];
  onOpenMap?(url: string): void;
}) {
  const { t } = useLocalization();
  return (
    <section className="properties-section" aria-label={props.title}>
      <h3>{props.title}</h3>
      <dl>
        {/* A repeated key is listed again, so the position keeps the rows apart. */}
        {props.rows.map((row, index) => (
          <div key={`${index}:${row.label}`} className="properties-row">
            <dt>{row.label}</dt>
            <dd>
              {row.value}
              {row.mapUrl !== undefined && props.onOpenMap !== undefined && (
                <button
                  type="button"
                  className="properties-link"
                  onClick={() => props.onOpenMap?.(row.mapUrl ?? "")}
                >
                  {t("recorder.openMap")}
                </button>
              )}
            </dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

export function FilePropertiesWindow(props: {
  record: FileProperties;
  document: AudioDocumentState;
  /** The WAV metadata warning's text, when the header is inconsistent. */
  warning: string | null;
  onClose(): void;
  /** Opens a recording location's map in the system browser. */
  onOpenMap(url: string): void;
}) {
  const localization = useLocalization();
  const { t } = localization;
  const sections = filePropertiesSections(props.record, props.document, localization);
  return (
    <div className="dialog-backdrop" onPointerDown={props.onClose}>
      <section
        className="dialog file-properties"
        role="dialog"
        aria-modal="true"
        aria-labelledby="file-properties-title"
        onPointerDown={(event) => event.stopPropagation()}
      >
        <DialogHeader
          caption={t("modal.fileProperties.eyebrow")}
          title={t("modal.fileProperties.title")}
          titleId="file-properties-title"
          onClose={props.onClose}
        />
        <PropertySection title={t("modal.fileProperties.fileSection")} rows={sections.file} />
        <PropertySection title={t("modal.fileProperties.audioSection")} rows={sections.audio} />
        {sections.recorder.length > 0 && (
          <PropertySection
            title={t("recorder.section")}
            rows={sections.recorder}
            onOpenMap={props.onOpenMap}
          />
        )}
        {props.warning !== null && <p className="metadata-warning-text">{props.warning}</p>}
        <div className="dialog-actions">
          <button type="button" onClick={props.onClose}>
            {t("common.close")}
          </button>
        </div>
      </section>
    </div>
  );
}
