// The rules that turn stored text back into settings.
// A missing, unparsable or mistyped stored value silently gives its default; nothing here writes
// settings on its own or knows when they are saved.

import { isPaletteKey } from "../../analysis/spectrogram-palettes";
import {
  readStoredJson,
  readStoredText,
  STORAGE_KEYS,
  type KeyValueStorage,
} from "../../storage/key-value-storage";
import { normalizeLanguage, type Language } from "../../i18n/translate";
import {
  DEFAULT_GENERAL_SETTINGS,
  DEFAULT_POWER_SPECTRUM_SETTINGS,
  DEFAULT_SPECTROGRAM_SETTINGS,
  DEFAULT_THEME,
  DEFAULT_UI_SETTINGS,
  isAmplitudeScale,
  isTheme,
  isWindowKind,
  type GeneralSettings,
  type PowerSpectrumSettings,
  type SpectrogramSettings,
  type Theme,
  type UiSettings,
} from "../../settings/settings-types";

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A finite number, or a numeric text as its number; anything else gives the fallback. */
function finiteNumberOr(value: unknown, fallback: number): number {
  const number =
    typeof value === "number"
      ? value
      : typeof value === "string" && value.trim() !== ""
        ? Number(value)
        : NaN;
  return Number.isFinite(number) ? number : fallback;
}

/** Fields the stored record has with the default's type replace the default's. */
function overrideWithSameType<T extends object>(
  defaults: T,
  stored: Readonly<Record<string, unknown>>,
): T {
  const result = { ...defaults };
  for (const key of Object.keys(defaults) as (keyof T & string)[]) {
    const value = stored[key];
    const fallback = defaults[key];
    const usable =
      typeof fallback === "number"
        ? typeof value === "number" && Number.isFinite(value)
        : typeof fallback !== "object" && typeof value === typeof fallback;
    if (usable) {
      result[key] = value as T[keyof T & string];
    }
  }
  return result;
}

export function loadSpectrogramSettings(storage: KeyValueStorage): SpectrogramSettings {
  const stored = readStoredJson(storage, STORAGE_KEYS.defaults, {});
  const defaults = DEFAULT_SPECTROGRAM_SETTINGS;
  return {
    // The FFT size is deliberately not checked against the offered sizes.
    fftSize: finiteNumberOr(stored.fftSize, defaults.fftSize),
    windowKind: isWindowKind(stored.windowKind) ? stored.windowKind : defaults.windowKind,
    overlap: finiteNumberOr(stored.overlap, defaults.overlap),
    threshold: finiteNumberOr(stored.threshold, defaults.threshold),
  };
}

export function loadGeneralSettings(storage: KeyValueStorage): GeneralSettings {
  const stored = readStoredJson(storage, STORAGE_KEYS.generalSettings, {});
  // Older records had one `showGrid` flag for both grids; the separate flags win when present.
  const bothGrids = stored.showGrid === true;
  return overrideWithSameType(
    { ...DEFAULT_GENERAL_SETTINGS, showVerticalGrid: bothGrids, showHorizontalGrid: bothGrids },
    stored,
  );
}

function normalizePowerSettings(value: unknown): PowerSpectrumSettings {
  if (!isRecord(value)) {
    return { ...DEFAULT_POWER_SPECTRUM_SETTINGS };
  }
  const record = overrideWithSameType(DEFAULT_POWER_SPECTRUM_SETTINGS, value);
  return {
    ...record,
    fftSize: finiteNumberOr(value.fftSize, DEFAULT_POWER_SPECTRUM_SETTINGS.fftSize),
    windowKind: isWindowKind(value.windowKind)
      ? value.windowKind
      : DEFAULT_POWER_SPECTRUM_SETTINGS.windowKind,
  };
}

export function loadUiSettings(storage: KeyValueStorage): UiSettings {
  const stored = readStoredJson(storage, STORAGE_KEYS.uiSettings, {});
  const defaults = DEFAULT_UI_SETTINGS;
  return {
    ...overrideWithSameType(defaults, stored),
    frequencyMax: finiteNumberOr(stored.frequencyMax, defaults.frequencyMax),
    frequencyMin: finiteNumberOr(stored.frequencyMin, defaults.frequencyMin),
    soundFormatSampleRate: finiteNumberOr(
      stored.soundFormatSampleRate,
      defaults.soundFormatSampleRate,
    ),
    timeExpansionFactor: finiteNumberOr(stored.timeExpansionFactor, defaults.timeExpansionFactor),
    spectrogramPalette: isPaletteKey(stored.spectrogramPalette)
      ? stored.spectrogramPalette
      : defaults.spectrogramPalette,
    oscillogramAmplitudeScale: isAmplitudeScale(stored.oscillogramAmplitudeScale)
      ? stored.oscillogramAmplitudeScale
      : defaults.oscillogramAmplitudeScale,
    powerSettings: normalizePowerSettings(stored.powerSettings),
  };
}

export function readStoredTheme(storage: KeyValueStorage): Theme {
  const text = readStoredText(storage, STORAGE_KEYS.theme);
  return isTheme(text) ? text : DEFAULT_THEME;
}

export function readStoredLanguage(storage: KeyValueStorage): Language {
  return normalizeLanguage(readStoredText(storage, STORAGE_KEYS.language));
}

export interface StoredSettings {
  spectrogram: SpectrogramSettings;
  general: GeneralSettings;
  ui: UiSettings;
  theme: Theme;
  language: Language;
}

/** Everything the main window reads at start, except the dyslexic flag that every window reads. */
export function loadStoredSettings(storage: KeyValueStorage): StoredSettings {
  return {
    spectrogram: loadSpectrogramSettings(storage),
    general: loadGeneralSettings(storage),
    ui: loadUiSettings(storage),
    theme: readStoredTheme(storage),
    language: readStoredLanguage(storage),
  };
}

export const SIDEBAR_WIDTH_MIN = 260;
export const SIDEBAR_WIDTH_MAX = 520;

export function readSidebarWidth(storage: KeyValueStorage): number {
  const width = finiteNumberOr(
    readStoredText(storage, STORAGE_KEYS.sidebarWidth),
    SIDEBAR_WIDTH_MIN,
  );
  return Math.min(SIDEBAR_WIDTH_MAX, Math.max(SIDEBAR_WIDTH_MIN, width));
}

/** The power spectrum loading flag; a value that is not JSON counts as false. */
export function readPowerSpectrumLoading(storage: KeyValueStorage): boolean {
  const text = readStoredText(storage, STORAGE_KEYS.powerSpectrumLoading);
  if (text === null) {
    return false;
  }
  try {
    return JSON.parse(text) === true;
  } catch {
    return false;
  }
}
