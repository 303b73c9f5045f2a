// The shortcut reference window: three sections side by side, each key label localised with
// " + " between its parts. Pressing outside it, its "×" button or Escape closes it.

import { useCallback, useSyncExternalStore } from "react";
import { localizeKeyLabel } from "../../i18n/formatters";
import { useLocalization } from "../../i18n/localization-context";
import { DialogHeader } from "../frame/frame-dialogs";
import { useEscapeKey } from "../frame/use-escape-key";
import { SHORTCUT_SECTIONS } from "./shortcut-table";
import type { ShortcutWindow } from "./shortcut-window";
import "./shortcuts.css";

export function ShortcutWindowView(props: { window: ShortcutWindow }) {
  const { subscribe, getSnapshot } = props.window;
  const shown = useSyncExternalStore(subscribe, getSnapshot, getSnapshot);
  return shown ? <ShortcutDialog window={props.window} /> : null;
}

function ShortcutDialog(props: { window: ShortcutWindow }) {
  const { t, language } = useLocalization();
  const close = useCallback(() => props.window.hide(), [props.window]);
  useEscapeKey(close);
  return (
    <div className="dialog-backdrop" onPointerDown={close}>
      <section
        className="dialog shortcut-window"
        role="dialog"
        aria-modal="true"
        aria-labelledby="shortcut-window-title"
        onPointerDown={(event) => event.stopPropagation()}
      >
        <DialogHeader
          caption={t("modal.shortcuts.eyebrow")}
          title={t("modal.shortcuts.title")}
          titleId="shortcut-window-title"
          onClose={close}
        />
        <div className="shortcut-sections">
          {SHORTCUT_SECTIONS.map((section) => (
            <section key={section.title} className="shortcut-section" aria-label={t(section.title)}>
              <h3>{t(section.title)}</h3>
              <dl>
                {section.entries.map((entry) => (
                  <div key={entry.keys} className="shortcut-row">
                    <dt>
                      <kbd>{localizeKeyLabel(entry.keys, language, " + ")}</kbd>
                    </dt>
                    <dd>{t(entry.action)}</dd>
                  </div>
                ))}
              </dl>
            </section>
          ))}
        </div>
      </section>
    </div>
  );
}
