// The quit confirmation, drawn above every other dialog; pressing outside it or Escape cancels.
// Its answer goes back to the closing controller.

import { useCallback } from "react";
import { useLocalization } from "../../i18n/localization-context";
import { useEscapeKey } from "../frame/use-escape-key";
import "./closing.css";

export function QuitPrompt(props: { onAnswer(answer: "cancel" | "quit"): void }) {
  const { t } = useLocalization();
  const { onAnswer } = props;
  useEscapeKey(useCallback(() => onAnswer("cancel"), [onAnswer]));
  return (
    <div
      className="dialog-backdrop quit-prompt-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onAnswer("cancel");
      }}
    >
      <section
        className="dialog quit-prompt"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="quit-prompt-title"
        aria-describedby="quit-prompt-message"
      >
        <h2 id="quit-prompt-title">{t("modal.quit.title")}</h2>
        <p id="quit-prompt-message">{t("modal.quit.message")}</p>
        <div className="dialog-actions">
          <button type="button" onClick={() => onAnswer("cancel")}>
            {t("common.cancel")}
          </button>
          <button
            type="button"
            className="primary"
            // The default answer takes the focus, so Enter quits and Tab reaches Cancel.
            autoFocus
            onClick={() => onAnswer("quit")}
          >
            {t("modal.quit.confirm")}
          </button>
        </div>
      </section>
    </div>
  );
}
