// The settings records with their defaults and the lists their values come from.
// Plain data only: loading, validation and the applied/draft life cycle live in the shell's settings store.

import type { WindowKind } from "../spectral/window";
import type { TranslationKey } from "../i18n/en";
import type { Language } from "../i18n/translate";

export type Theme = "auto" | "light" | "dark";
export const THEMES: readonly Theme[] = ["auto", "light", "dark"];

export function isTheme(value: unknown): value is Theme {
  return THEMES.some((theme) => theme === value);
}

/** The window kinds accepted from storage. */
export const WINDOW_KINDS: readonly WindowKind[] = [
  "hann",
  "hamming",
  "blackman",
  "parzen",
  "cosine",
  "rectangular",
];

export function isWindowKind(value: unknown): value is WindowKind {
  return WINDOW_KINDS.some((kind) => kind === value);
}

/** The window kinds in the order the settings window offers them. */
export const WINDOW_KIND_CHOICES: readonly { value: WindowKind; labelKey: TranslationKey }[] = [
  { value: "blackman", labelKey: "settings.window.blackman" },
  { value: "cosine", labelKey: "settings.window.cosine" },
  { value: "hamming", labelKey: "settings.window.hamming" },
  { value: "hann", labelKey: "settings.window.hann" },
  { value: "parzen", labelKey: "settings.window.parzen" },
  { value: "rectangular", labelKey: "settings.window.rectangular" },
];

export const FFT_SIZES: readonly number[] = [64, 128, 256, 512, 1024, 2048, 4096, 8192];

export function isFftSize(value: unknown): value is number {
  return FFT_SIZES.some((size) => size === value);
}

/** 0, 5, 10 … 95 percent. */
export const OVERLAP_PERCENTS: readonly number[] = Array.from({ length: 20 }, (_, i) => i * 5);

export const GRID_TIME_STEPS: readonly { seconds: number; label: string }[] = [
  { seconds: 0.05, label: "50 ms" },
  { seconds: 0.1, label: "100 ms" },
  { seconds: 0.5, label: "500 ms" },
  { seconds: 1, label: "1 s" },
  { seconds: 5, label: "5 s" },
];

export const GRID_FREQUENCY_STEPS: readonly { hertz: number; label: string }[] = [
  { hertz: 5000, label: "5 kHz" },
  { hertz: 10000, label: "10 kHz" },
  { hertz: 25000, label: "25 kHz" },
  { hertz: 50000, label: "50 kHz" },
];

/** The palette a spectrogram starts with. */
export const DEFAULT_PALETTE_KEY = "prism";

export type AmplitudeScale = "fixed" | "auto";
export const AMPLITUDE_SCALE_CHOICES: readonly {
  value: AmplitudeScale;
  labelKey: TranslationKey;
}[] = [
  { value: "fixed", labelKey: "settings.oscillogram.scale.fixed" },
  { value: "auto", labelKey: "settings.oscillogram.scale.auto" },
];

export function isAmplitudeScale(value: unknown): value is AmplitudeScale {
  return value === "fixed" || value === "auto";
}

export type SettingsPanel = "general" | "spectrogram" | "oscillogram" | "power";

/** Interprets sound when nothing else is known; also the rate of a new blank file. */
export const DEFAULT_SOUND_FORMAT_SAMPLE_RATE = 38400;

export interface SpectrogramSettings {
  fftSize: number;
  windowKind: WindowKind;
  /** Percent. */
  overlap: number;
  /** Decibels. */
  threshold: number;
}

export const DEFAULT_SPECTROGRAM_SETTINGS: Readonly<SpectrogramSettings> = {
  fftSize: 512,
  windowKind: "hann",
  overlap: 0,
  threshold: -120,
};

export interface PowerSpectrumSettings {
  fftSize: number;
  windowKind: WindowKind;
  logarithmic: boolean;
  continuousUpdate: boolean;
}

export const DEFAULT_POWER_SPECTRUM_SETTINGS: Readonly<PowerSpectrumSettings> = {
  fftSize: 512,
  windowKind: "hann",
  logarithmic: true,
  continuousUpdate: true,
};

export interface GeneralSettings {
  showVerticalGrid: boolean;
  showHorizontalGrid: boolean;
  gridTimeStep: number;
  gridFrequencyStep: number;
  /** "#" and six hexadecimal digits. */
  gridColor: string;
  /** 0 to 1. */
  gridOpacity: number;
}

export const DEFAULT_GENERAL_SETTINGS: Readonly<GeneralSettings> = {
  showVerticalGrid: false,
  showHorizontalGrid: false,
  gridTimeStep: 1,
  gridFrequencyStep: 25000,
  gridColor: "#8ea2b0",
  gridOpacity: 0.25,
};

export interface UiSettings {
  /** Upper edge of the band shown at start; 0 stands for the Nyquist frequency. */
  frequencyMax: number;
  frequencyMin: number;
  /** Key of one of the spectrogram palettes. */
  spectrogramPalette: string;
  /** −50 to 50. */
  spectrogramContrast: number;
  /** 0 or less shows the whole file. */
  spectrogramDefaultDurationMs: number;
  oscillogramDefaultDurationMs: number;
  oscillogramAmplitudeScale: AmplitudeScale;
  oscillogramLines: boolean;
  oscillogramShowZeroLine: boolean;
  showLeftChannel: boolean;
  showRightChannel: boolean;
  autoDetectTimeExpansion: boolean;
  applyTimeExpansionToPlayback: boolean;
  /** Hertz, at least 1. */
  soundFormatSampleRate: number;
  /** At least 1. */
  timeExpansionFactor: number;
  powerSettings: PowerSpectrumSettings;
}

export const DEFAULT_UI_SETTINGS: Readonly<UiSettings> = {
  frequencyMax: 0,
  frequencyMin: 0,
  spectrogramPalette: DEFAULT_PALETTE_KEY,
  spectrogramContrast: 0,
  spectrogramDefaultDurationMs: 0,
  oscillogramDefaultDurationMs: 0,
  oscillogramAmplitudeScale: "fixed",
  oscillogramLines: false,
  oscillogramShowZeroLine: true,
  showLeftChannel: true,
  showRightChannel: true,
  autoDetectTimeExpansion: true,
  applyTimeExpansionToPlayback: false,
  soundFormatSampleRate: DEFAULT_SOUND_FORMAT_SAMPLE_RATE,
  timeExpansionFactor: 10,
  powerSettings: DEFAULT_POWER_SPECTRUM_SETTINGS,
};

export const DEFAULT_THEME: Theme = "auto";
export const DEFAULT_LANGUAGE: Language = "en";

/** The band belongs to the view window, which is only seeded from the stored record. */
export type SessionUiSettings = Omit<UiSettings, "frequencyMin" | "frequencyMax">;

/** Every setting in force for the session. */
export interface AppliedSettings extends SpectrogramSettings, GeneralSettings, SessionUiSettings {
  theme: Theme;
  language: Language;
  dyslexicMode: boolean;
}
