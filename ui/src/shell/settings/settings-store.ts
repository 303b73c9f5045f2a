// The main window's settings: session values, the drafts the settings window edits, and how drafts
// are applied, stored and reset, as an external store for React whose state is replaced on change.
// It touches no DOM or event bus itself: the host, color-scheme source and class list are injected.

import { clampFrequencyBand } from "../../analysis/viewport";
import type { TranslationKey } from "../../i18n/en";
import type { Language } from "../../i18n/translate";
import type { ColorSchemeSource } from "./color-scheme";
import { readDyslexicMode, setDyslexicModeClass, type ClassToggle } from "./dyslexic-mode";
import {
  STORAGE_KEYS,
  writeStoredJson,
  writeStoredText,
  type KeyValueStorage,
} from "../../storage/key-value-storage";
import { loadStoredSettings } from "./settings-storage";
import type {
  AppliedSettings,
  PowerSpectrumSettings,
  SettingsPanel,
  SpectrogramSettings,
  Theme,
} from "../../settings/settings-types";

export interface FrequencyBand {
  frequencyMin: number;
  frequencyMax: number;
}

export type AudioInterpretationPreset = "time-expansion" | "audible";
export type QuickPresetChoice = AudioInterpretationPreset | "custom";

interface InterpretationValues {
  autoDetectTimeExpansion: boolean;
  timeExpansionFactor: number;
}

export const AUDIO_INTERPRETATION_PRESETS: readonly ({
  value: AudioInterpretationPreset;
  labelKey: TranslationKey;
} & InterpretationValues)[] = [
  {
    value: "time-expansion",
    labelKey: "settings.audio.preset.timeExpansion",
    autoDetectTimeExpansion: true,
    timeExpansionFactor: 10,
  },
  {
    value: "audible",
    labelKey: "settings.audio.preset.audible",
    autoDetectTimeExpansion: false,
    timeExpansionFactor: 1,
  },
];

/** The preset's two values; an unknown preset gives auto-detection off and factor 1. */
export function audioInterpretationPreset(value: string): InterpretationValues {
  const preset = AUDIO_INTERPRETATION_PRESETS.find((candidate) => candidate.value === value);
  return {
    autoDetectTimeExpansion: preset?.autoDetectTimeExpansion ?? false,
    timeExpansionFactor: preset?.timeExpansionFactor ?? 1,
  };
}

/** What the "Quick preset" choice shows for the drafts. */
export function quickPresetChoice(
  drafts: InterpretationValues,
  customPresetMark: boolean,
): QuickPresetChoice {
  if (customPresetMark) {
    return "custom";
  }
  const preset = AUDIO_INTERPRETATION_PRESETS.find(
    (candidate) =>
      candidate.autoDetectTimeExpansion === drafts.autoDetectTimeExpansion &&
      candidate.timeExpansionFactor === drafts.timeExpansionFactor,
  );
  return preset?.value ?? "custom";
}

export const DARK_THEME_CLASS = "dark-theme";

export function resolveDarkTheme(theme: Theme, prefersDark: boolean): boolean {
  return theme === "dark" || (theme === "auto" && prefersDark);
}

type SpectrogramField = keyof SpectrogramSettings;

/** One draft per applied value; the spectrogram fields and the power record are drafted whole. */
export interface SettingsDrafts extends Omit<AppliedSettings, SpectrogramField | "powerSettings"> {
  draftSettings: SpectrogramSettings;
  draftPowerSettings: PowerSpectrumSettings;
  draftFrequencyMin: number;
  draftFrequencyMax: number;
}

export interface SettingsState {
  readonly applied: Readonly<AppliedSettings>;
  readonly drafts: Readonly<SettingsDrafts>;
  /** The settings window's open panel, or null while it is closed. */
  readonly settingsPanel: SettingsPanel | null;
  /** Set by editing the interpretation by hand; forgotten when the panel closes. */
  readonly customPresetMark: boolean;
  readonly prefersDark: boolean;
  /** Whether the dark look is in force. */
  readonly darkTheme: boolean;
}

/** What the store needs from the rest of the main window. */
export interface SettingsHost {
  /** The view window's band, and the open document's sample rate (38400 Hz with none). */
  frequencyContext(): FrequencyBand & { sampleRate: number };
  setFrequencyBand(band: FrequencyBand): void;
  broadcastLanguage(language: Language): void;
  broadcastTheme(theme: Theme): void;
}

export interface SettingsStoreOptions {
  storage: KeyValueStorage;
  host: SettingsHost;
  colorScheme: ColorSchemeSource;
  /** The page root's class list, which carries the dark-theme and dyslexic-mode classes. */
  rootClasses?: ClassToggle;
}

const INITIAL_DRAFT_BAND: FrequencyBand = { frequencyMin: 0, frequencyMax: 19200 };

function atLeastOne(value: number): number {
  return Number.isFinite(value) ? Math.max(1, value) : 1;
}

function draftsFrom(applied: AppliedSettings, band: FrequencyBand): SettingsDrafts {
  const { fftSize, windowKind, overlap, threshold, powerSettings, ...session } = applied;
  return {
    ...session,
    draftSettings: { fftSize, windowKind, overlap, threshold },
    draftPowerSettings: powerSettings,
    draftFrequencyMin: band.frequencyMin,
    draftFrequencyMax: band.frequencyMax,
  };
}

/** The drafts put into force: the band clamped to the document, rate and factor at least 1. */
function applyDrafts(
  drafts: SettingsDrafts,
  sampleRate: number,
): { applied: AppliedSettings; band: FrequencyBand } {
  const { draftSettings, draftPowerSettings, draftFrequencyMin, draftFrequencyMax, ...session } =
    drafts;
  return {
    band: clampFrequencyBand(draftFrequencyMin, draftFrequencyMax, sampleRate),
    applied: {
      ...session,
      ...draftSettings,
      powerSettings: draftPowerSettings,
      soundFormatSampleRate: atLeastOne(session.soundFormatSampleRate),
      timeExpansionFactor: atLeastOne(session.timeExpansionFactor),
    },
  };
}

export class SettingsStore {
  /** The band stored by "Save as default", which seeds the view window at start. */
  readonly initialFrequencyBand: FrequencyBand;

  private state: SettingsState;
  private readonly listeners = new Set<() => void>();
  private readonly storage: KeyValueStorage;
  private readonly host: SettingsHost;
  private readonly rootClasses: ClassToggle | undefined;
  private readonly stopColorScheme: () => void;

  constructor(options: SettingsStoreOptions) {
    this.storage = options.storage;
    this.host = options.host;
    this.rootClasses = options.rootClasses;

    const stored = loadStoredSettings(this.storage);
    const { frequencyMin, frequencyMax, ...ui } = stored.ui;
    this.initialFrequencyBand = { frequencyMin, frequencyMax };
    const applied: AppliedSettings = {
      ...stored.spectrogram,
      ...stored.general,
      ...ui,
      theme: stored.theme,
      language: stored.language,
      dyslexicMode: readDyslexicMode(this.storage),
    };
    const prefersDark = options.colorScheme.prefersDark();
    this.state = {
      applied,
      drafts: draftsFrom(applied, INITIAL_DRAFT_BAND),
      settingsPanel: null,
      customPresetMark: false,
      prefersDark,
      darkTheme: resolveDarkTheme(applied.theme, prefersDark),
    };
    if (this.rootClasses) {
      this.rootClasses.toggle(DARK_THEME_CLASS, this.state.darkTheme);
      setDyslexicModeClass(this.rootClasses, applied.dyslexicMode);
    }
    this.stopColorScheme = options.colorScheme.subscribe((dark) =>
      this.commit({ ...this.state, prefersDark: dark }),
    );
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): SettingsState => this.state;

  /** Stops following the desktop's colour preference. */
  dispose(): void {
    this.stopColorScheme();
    this.listeners.clear();
  }

  /** Resets every draft from the applied values, then shows the settings window on the panel. */
  openSettings(panel: SettingsPanel): void {
    this.commit({
      ...this.state,
      drafts: this.resetDrafts(),
      settingsPanel: panel,
      customPresetMark: false,
    });
  }

  /** Drops the drafts and closes the settings window. */
  closeSettings(): void {
    this.commit({
      ...this.state,
      drafts: this.resetDrafts(),
      settingsPanel: null,
      customPresetMark: false,
    });
  }

  /** Edits drafts. Touching the auto-detect flag or the factor by hand marks the preset "Custom". */
  updateDrafts(patch: Partial<SettingsDrafts>): void {
    const touchesPreset = "autoDetectTimeExpansion" in patch || "timeExpansionFactor" in patch;
    this.commit({
      ...this.state,
      drafts: { ...this.state.drafts, ...patch },
      customPresetMark: this.state.customPresetMark || touchesPreset,
    });
  }

  /** The "Quick preset" choice: a preset sets both drafts and clears the mark. */
  chooseQuickPreset(choice: QuickPresetChoice): void {
    if (choice === "custom") {
      this.commit({ ...this.state, customPresetMark: true });
      return;
    }
    this.commit({
      ...this.state,
      drafts: { ...this.state.drafts, ...audioInterpretationPreset(choice) },
      customPresetMark: false,
    });
  }

  /**
   * Puts every draft into force ("Apply to session"); with `save` also writes them to storage and
   * closes the window ("Save as default"). Without saving the window keeps its drafts.
   */
  applySettings(save: boolean): void {
    const previous = this.state.applied;
    const { sampleRate } = this.host.frequencyContext();
    const { applied, band } = applyDrafts(this.state.drafts, sampleRate);

    this.commit({
      ...this.state,
      applied,
      settingsPanel: save ? null : this.state.settingsPanel,
      customPresetMark: save ? false : this.state.customPresetMark,
    });
    this.host.setFrequencyBand(band);
    if (save) {
      this.writeDefaults(applied, band);
    }
    // Storage is written before the events so that a window starting in between reads the new values.
    this.host.broadcastLanguage(applied.language);
    if (applied.theme !== previous.theme) {
      this.host.broadcastTheme(applied.theme);
    }
  }

  /** Sets the session's auto-detect flag and factor with their drafts; nothing is stored. */
  applyAudioInterpretationPreset(value: string): void {
    const values = audioInterpretationPreset(value);
    this.commit({
      ...this.state,
      applied: { ...this.state.applied, ...values },
      drafts: { ...this.state.drafts, ...values },
    });
  }

  /** The Language menu: in force and stored at once, then announced to every window. */
  setLanguagePreference(language: Language): void {
    this.commit({
      ...this.state,
      applied: { ...this.state.applied, language },
      drafts: { ...this.state.drafts, language },
    });
    writeStoredText(this.storage, STORAGE_KEYS.language, language);
    this.host.broadcastLanguage(language);
  }

  /** The toolbar's threshold slider; session only. */
  setThreshold(threshold: number): void {
    this.commit({ ...this.state, applied: { ...this.state.applied, threshold } });
  }

  /** The toolbar's contrast slider; session only. */
  setSpectrogramContrast(spectrogramContrast: number): void {
    this.commit({ ...this.state, applied: { ...this.state.applied, spectrogramContrast } });
  }

  /** Channel visibility from the graph commands and the context menu; session only. */
  setChannelVisibility(showLeftChannel: boolean, showRightChannel: boolean): void {
    this.commit({
      ...this.state,
      applied: { ...this.state.applied, showLeftChannel, showRightChannel },
    });
  }

  /** The interpretation chosen when a file opens, in force and drafted. */
  setSoundInterpretation(soundFormatSampleRate: number, timeExpansionFactor: number): void {
    const values = { soundFormatSampleRate, timeExpansionFactor };
    this.commit({
      ...this.state,
      applied: { ...this.state.applied, ...values },
      drafts: { ...this.state.drafts, ...values },
    });
  }

  /**
   * The rate the sound is interpreted at. A new blank file sets only the session value, so that
   * the settings window still offers what the user last drafted; an opened file sets both.
   */
  setSoundFormatSampleRate(soundFormatSampleRate: number, alsoDraft: boolean): void {
    this.commit({
      ...this.state,
      applied: { ...this.state.applied, soundFormatSampleRate },
      drafts: alsoDraft ? { ...this.state.drafts, soundFormatSampleRate } : this.state.drafts,
    });
  }

  /** The time-expansion factor chosen when a file opens, in force and drafted. */
  setTimeExpansionFactor(timeExpansionFactor: number): void {
    this.commit({
      ...this.state,
      applied: { ...this.state.applied, timeExpansionFactor },
      drafts: { ...this.state.drafts, timeExpansionFactor },
    });
  }

  private resetDrafts(): SettingsDrafts {
    const view = this.host.frequencyContext();
    return draftsFrom(this.state.applied, {
      frequencyMin: view.frequencyMin,
      frequencyMax: view.frequencyMax === 0 ? view.sampleRate / 2 : view.frequencyMax,
    });
  }

  private writeDefaults(applied: AppliedSettings, band: FrequencyBand): void {
    const storage = this.storage;
    const power = applied.powerSettings;
    writeStoredJson(storage, STORAGE_KEYS.defaults, {
      fftSize: applied.fftSize,
      windowKind: applied.windowKind,
      overlap: applied.overlap,
      threshold: applied.threshold,
    });
    writeStoredText(storage, STORAGE_KEYS.dyslexicMode, applied.dyslexicMode ? "true" : "false");
    writeStoredText(storage, STORAGE_KEYS.language, applied.language);
    writeStoredText(storage, STORAGE_KEYS.theme, applied.theme);
    writeStoredJson(storage, STORAGE_KEYS.generalSettings, {
      showVerticalGrid: applied.showVerticalGrid,
      showHorizontalGrid: applied.showHorizontalGrid,
      gridTimeStep: applied.gridTimeStep,
      gridFrequencyStep: applied.gridFrequencyStep,
      gridColor: applied.gridColor,
      gridOpacity: applied.gridOpacity,
    });
    writeStoredJson(storage, STORAGE_KEYS.uiSettings, {
      frequencyMax: band.frequencyMax,
      frequencyMin: band.frequencyMin,
      spectrogramPalette: applied.spectrogramPalette,
      spectrogramContrast: applied.spectrogramContrast,
      spectrogramDefaultDurationMs: applied.spectrogramDefaultDurationMs,
      oscillogramAmplitudeScale: applied.oscillogramAmplitudeScale,
      oscillogramDefaultDurationMs: applied.oscillogramDefaultDurationMs,
      oscillogramLines: applied.oscillogramLines,
      oscillogramShowZeroLine: applied.oscillogramShowZeroLine,
      showLeftChannel: applied.showLeftChannel,
      showRightChannel: applied.showRightChannel,
      autoDetectTimeExpansion: applied.autoDetectTimeExpansion,
      applyTimeExpansionToPlayback: applied.applyTimeExpansionToPlayback,
      soundFormatSampleRate: applied.soundFormatSampleRate,
      timeExpansionFactor: applied.timeExpansionFactor,
      powerSettings: {
        fftSize: power.fftSize,
        windowKind: power.windowKind,
        logarithmic: power.logarithmic,
        continuousUpdate: power.continuousUpdate,
      },
    });
  }

  private commit(next: SettingsState): void {
    const previous = this.state;
    const darkTheme = resolveDarkTheme(next.applied.theme, next.prefersDark);
    this.state = darkTheme === next.darkTheme ? next : { ...next, darkTheme };
    if (this.rootClasses) {
      if (this.state.darkTheme !== previous.darkTheme) {
        this.rootClasses.toggle(DARK_THEME_CLASS, this.state.darkTheme);
      }
      if (this.state.applied.dyslexicMode !== previous.applied.dyslexicMode) {
        setDyslexicModeClass(this.rootClasses, this.state.applied.dyslexicMode);
      }
    }
    for (const listener of this.listeners) {
      listener();
    }
  }
}
