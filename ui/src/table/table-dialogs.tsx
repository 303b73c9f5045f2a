// The table window's dialogs: the CSV import with its live preview, the unsaved-changes prompt,
// the close confirmation and the request for a recordings directory. Their answers go straight back to the controller.

import { useMemo } from "react";
import { useLocalization } from "../i18n/localization-context";
import type { TranslationKey } from "../i18n/en";
import {
  previewCsv,
  QUOTE_CHARACTERS,
  SEPARATORS,
  type QuoteCharacter,
  type Separator,
} from "./csv";
import type { PendingImport, TableController } from "./table-controller";

const PREVIEW_ROWS = 6;

const SEPARATOR_LABELS: Record<Separator, TranslationKey> = {
  ";": "table.csv.separator.semicolon",
  ",": "table.csv.separator.comma",
  "\t": "table.csv.separator.tab",
  "|": "table.csv.separator.pipe",
};

const QUOTE_LABELS: Record<QuoteCharacter, TranslationKey> = {
  '"': "table.csv.quote.double",
  "'": "table.csv.quote.single",
};

function Dialog(props: { id: string; title: string; children: React.ReactNode; wide?: boolean }) {
  return (
    <div className="table-dialog-backdrop" data-table-region>
      <section
        className={props.wide ? "table-dialog wide" : "table-dialog"}
        role="dialog"
        aria-modal="true"
        aria-labelledby={props.id}
      >
        <h2 id={props.id}>{props.title}</h2>
        {props.children}
      </section>
    </div>
  );
}

export function ImportDialog(props: { pending: PendingImport; controller: TableController }) {
  const { t } = useLocalization();
  const { pending, controller } = props;
  const { options, file } = pending;
  const preview = useMemo(
    () =>
      previewCsv(
        file.content,
        options,
        (index) => t("table.defaultColumnName", { index }),
        PREVIEW_ROWS,
      ),
    [file.content, options, t],
  );
  return (
    <Dialog id="table-import-title" title={t("table.csv.title")} wide>
      <div className="table-import-options">
        <label>
          {t("table.csv.separator")}
          <select
            value={options.separator}
            onChange={(event) =>
              controller.setImportOptions({ separator: event.target.value as Separator })
            }
          >
            {SEPARATORS.map((separator) => (
              <option key={separator} value={separator}>
                {t(SEPARATOR_LABELS[separator])}
              </option>
            ))}
          </select>
        </label>
        <label>
          {t("table.csv.quote")}
          <select
            value={options.quote}
            onChange={(event) =>
              controller.setImportOptions({ quote: event.target.value as QuoteCharacter })
            }
          >
            {QUOTE_CHARACTERS.map((quote) => (
              <option key={quote} value={quote}>
                {t(QUOTE_LABELS[quote])}
              </option>
            ))}
          </select>
        </label>
        <label>
          <input
            type="checkbox"
            checked={options.firstRowHeader}
            onChange={(event) =>
              controller.setImportOptions({ firstRowHeader: event.target.checked })
            }
          />
          {t("table.csv.firstRowHeader")}
        </label>
      </div>
      <div className="table-import-preview">
        <table aria-label={t("table.csv.previewAria", { name: file.name })}>
          <thead>
            <tr>
              {preview.headers.map((header, i) => (
                <th key={i} scope="col">
                  {header === "" ? t("table.defaultColumnName", { index: i + 1 }) : header}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {preview.rows.map((row, r) => (
              <tr key={r}>
                {row.map((cell, c) => (
                  <td key={c}>{cell}</td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div className="table-dialog-actions">
        <button type="button" onClick={() => controller.cancelImport()}>
          {t("common.cancel")}
        </button>
        <button type="button" className="primary" onClick={() => void controller.confirmImport()}>
          {t("table.csv.import")}
        </button>
      </div>
    </Dialog>
  );
}

export function UnsavedTablePrompt(props: { controller: TableController }) {
  const { t } = useLocalization();
  const { controller } = props;
  return (
    <Dialog id="table-unsaved-title" title={t("table.prompt.close.title")}>
      <p>{t("table.prompt.close.message")}</p>
      <div className="table-dialog-actions">
        <button type="button" onClick={() => controller.cancelPrompt()}>
          {t("common.cancel")}
        </button>
        <button type="button" onClick={() => void controller.answerUnsaved(false)}>
          {t("common.no")}
        </button>
        <button
          type="button"
          className="primary"
          onClick={() => void controller.answerUnsaved(true)}
        >
          {t("common.yes")}
        </button>
      </div>
    </Dialog>
  );
}

export function CloseTablePrompt(props: { controller: TableController }) {
  const { t } = useLocalization();
  const { controller } = props;
  return (
    <Dialog id="table-quit-title" title={t("table.prompt.quit.title")}>
      <p>{t("table.prompt.quit.message")}</p>
      <div className="table-dialog-actions">
        <button type="button" onClick={() => controller.cancelPrompt()}>
          {t("common.cancel")}
        </button>
        <button type="button" className="primary" onClick={() => void controller.confirmClose()}>
          {t("table.prompt.quit.confirm")}
        </button>
      </div>
    </Dialog>
  );
}

export function DirectoryRequiredPrompt(props: { controller: TableController }) {
  const { t } = useLocalization();
  const { controller } = props;
  return (
    <Dialog id="table-directory-title" title={t("table.prompt.directory.title")}>
      <p>{t("table.prompt.directory.message")}</p>
      <div className="table-dialog-actions">
        <button type="button" className="primary" onClick={() => void controller.chooseDirectory()}>
          {t("table.prompt.directory.choose")}
        </button>
      </div>
    </Dialog>
  );
}
