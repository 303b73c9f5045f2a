// The settings window: caption, the open panel's title and controls, and the foot with "Cancel",
// "Apply to session" and "Save as default". It shows while the settings store names a panel;
// opening, cancelling and applying are the store's, so this view only forwards the presses.

import { useSyncExternalStore, type ComponentType } from "react";
import type { TranslationKey } from "../../i18n/en";
import { useLocalization } from "../../i18n/localization-context";
import type { SettingsPanel } from "../../settings/settings-types";
import { DialogCloseButton, ModalDialog } from "../dialog/modal-dialog";
import type { SettingsStore } from "../settings/settings-store";
import {
  GeneralPanel,
  OscillogramPanel,
  PowerPanel,
  SpectrogramPanel,
  type PanelProps,
} from "./settings-panels";
import type { SettingsDocument } from "./settings-window-model";
import "./settings-window.css";

const PANELS: Readonly<
  Record<SettingsPanel, { titleKey: TranslationKey; body: ComponentType<PanelProps> }>
> = {
  general: { titleKey: "settings.panel.general", body: GeneralPanel },
  spectrogram: { titleKey: "settings.panel.spectrogram", body: SpectrogramPanel },
  oscillogram: { titleKey: "settings.panel.oscillogram", body: OscillogramPanel },
  power: { titleKey: "settings.panel.power", body: PowerPanel },
};

export function SettingsWindow(props: {
  store: SettingsStore;
  document: { subscribe(listener: () => void): () => void; getSnapshot(): SettingsDocument };
}) {
  const { t } = useLocalization();
  const { store } = props;
  const state = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
  const document = useSyncExternalStore(
    props.document.subscribe,
    props.document.getSnapshot,
    props.document.getSnapshot,
  );
  if (state.settingsPanel === null) return null;
  const panel = PANELS[state.settingsPanel];
  const Body = panel.body;
  const close = () => store.closeSettings();
  return (
    <ModalDialog className="settings-window" titleId="settings-window-title" onClose={close}>
      <header className="dialog-header">
        <div>
          <div className="dialog-caption">{t("settings.shell.eyebrow")}</div>
          <h2 id="settings-window-title">{t(panel.titleKey)}</h2>
        </div>
        <DialogCloseButton label={t("settings.shell.cancel")} onClose={close} />
      </header>
      <div className="settings-body">
        <Body
          key={state.settingsPanel}
          drafts={state.drafts}
          applied={state.applied}
          customPresetMark={state.customPresetMark}
          document={document}
          store={store}
        />
      </div>
      <footer className="dialog-actions">
        <button type="button" onClick={close}>
          {t("settings.shell.cancel")}
        </button>
        <button type="button" onClick={() => store.applySettings(false)}>
          {t("settings.shell.applyDisplay")}
        </button>
        <button type="button" className="primary" onClick={() => store.applySettings(true)}>
          {t("settings.shell.saveDefault")}
        </button>
      </footer>
    </ModalDialog>
  );
}
