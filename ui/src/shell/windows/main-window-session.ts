// The main window's start and its links to the other windows: settings read from storage, the
// page's language and theme tied to the applied ones, the title from the reported version, the
// start announcements, and the operations that open, focus and close the other windows.
// The document, the view window and the frame plug in through the options; none lives here.

import type { ColorSchemeSource } from "../settings/color-scheme";
import type { ClassToggle } from "../settings/dyslexic-mode";
import type { KeyValueStorage } from "../../storage/key-value-storage";
import { SettingsStore, type FrequencyBand } from "../settings/settings-store";
import { DEFAULT_SOUND_FORMAT_SAMPLE_RATE } from "../../settings/settings-types";
import { requestAnalysisTableClose } from "./close-handshake";
import { shareMainDirectory } from "./directory-sharing";
import { OtherWindowsState, type OtherWindowsHooks } from "./other-windows-state";
import type { PageAppearance } from "./page-appearance";
import { BUILT_IN_VERSION } from "../about/application-facts";
import { mainWindowTitle } from "./window-definitions";
import { WINDOW_EVENTS } from "./window-events";
import { WindowOperations, type PowerSpectrumSource } from "./window-operations";
import type { EventBus, Unlisten, WindowShell } from "./window-shell";

/** The view window's band and the open document's sample rate, as the settings need them. */
export interface FrequencyView {
  frequencyContext(): FrequencyBand & { sampleRate: number };
  setFrequencyBand(band: FrequencyBand): void;
}

export interface MainWindowSessionOptions {
  storage: KeyValueStorage;
  bus: EventBus;
  shell: WindowShell;
  /** The page's own language and theme, which follow the applied settings. */
  appearance: PageAppearance;
  colorScheme: ColorSchemeSource;
  rootClasses?: ClassToggle;
  appVersion(): Promise<string>;
  setTitle(title: string): Promise<void>;
  /** Without a view window, the band the settings seed is held here and no document is open. */
  frequencyView?: FrequencyView;
  /** Without a document there are no samples, so the power spectrum never opens. */
  powerSpectrum?: PowerSpectrumSource;
  otherWindowsHooks?: OtherWindowsHooks;
  closeMenu?(): void;
}

const NO_DOCUMENT: PowerSpectrumSource = {
  hasSamples: () => false,
  settleInterval: () => undefined,
  recompute: () => undefined,
};

export class MainWindowSession {
  readonly settings: SettingsStore;
  readonly otherWindows = new OtherWindowsState();
  readonly windows: WindowOperations;
  /** The running version as the shell reports it, else the built-in one. */
  readonly appVersion: Promise<string>;
  /** Resolves once the title is set (or could not be). */
  readonly titled: Promise<void>;

  private readonly stops: Unlisten[] = [];

  constructor(private readonly options: MainWindowSessionOptions) {
    const { bus, storage, appearance } = options;
    let band: FrequencyBand = { frequencyMin: 0, frequencyMax: 0 };
    const frequencyView: FrequencyView = options.frequencyView ?? {
      frequencyContext: () => ({ ...band, sampleRate: DEFAULT_SOUND_FORMAT_SAMPLE_RATE }),
      setFrequencyBand: (next) => {
        band = next;
      },
    };
    this.settings = new SettingsStore({
      storage,
      colorScheme: options.colorScheme,
      rootClasses: options.rootClasses,
      host: {
        ...frequencyView,
        broadcastLanguage: (language) => this.broadcast(WINDOW_EVENTS.languageChanged, language),
        broadcastTheme: (theme) => this.broadcast(WINDOW_EVENTS.themeChanged, theme),
      },
    });
    band = this.settings.initialFrequencyBand;

    const followApplied = () => {
      const { language, theme } = this.settings.getSnapshot().applied;
      appearance.setLanguage(language);
      appearance.setTheme(theme);
    };
    followApplied();
    this.stops.push(this.settings.subscribe(followApplied));

    this.windows = new WindowOperations({
      shell: options.shell,
      bus,
      otherWindows: this.otherWindows,
      powerSpectrum: options.powerSpectrum ?? NO_DOCUMENT,
      closeMenu: options.closeMenu,
      values: {
        language: () => this.settings.getSnapshot().applied.language,
        theme: () => this.settings.getSnapshot().applied.theme,
        powerFftSize: () => this.settings.getSnapshot().applied.powerSettings.fftSize,
      },
    });
    this.stops.push(this.otherWindows.listenTo(bus, options.otherWindowsHooks));

    // No directory is open yet, so the shared key goes; then every window learns the theme.
    void shareMainDirectory(storage, bus, null, false);
    this.broadcast(WINDOW_EVENTS.themeChanged, this.settings.getSnapshot().applied.theme);
    this.appVersion = options.appVersion().catch(() => BUILT_IN_VERSION);
    this.titled = this.appVersion
      .then((version) => options.setTitle(mainWindowTitle(version)))
      .catch((error: unknown) => console.warn("Unable to update the window title.", error));
  }

  /** Asks the analysis table for leave; true when it is closed or was not open. */
  requestAnalysisTableClose(): Promise<boolean> {
    return requestAnalysisTableClose({ shell: this.options.shell, bus: this.options.bus });
  }

  dispose(): void {
    this.stops.forEach((stop) => stop());
    this.settings.dispose();
  }

  private broadcast(name: string, payload: unknown): void {
    this.options.bus
      .emit(name, payload)
      .catch((error: unknown) => console.error("Unable to send an event to the windows.", error));
  }
}
