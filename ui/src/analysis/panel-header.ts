// Titles and tags of the graph panel headers, as data. Translating the title key and laying
// the tags out is the view's business; the formatters come from the caller.

import type { TranslationKey } from "../i18n/en";

export interface PanelHeader {
  readonly titleKey: TranslationKey;
  /** Whether the amplitude legend precedes the tags. */
  readonly showAmplitudeLegend: boolean;
  readonly tags: readonly string[];
}

/** The analysis settings shown in every header: the stored values, not the effective ones. */
export interface HeaderAnalysisSettings {
  readonly fftSize: number;
  readonly windowKind: string;
  readonly overlap: number;
}

function settingTags(settings: HeaderAnalysisSettings): string[] {
  return [`FFT ${settings.fftSize}`, settings.windowKind, `${settings.overlap} %`];
}

export interface BandInput {
  readonly frequencyMin: number;
  readonly frequencyMax: number;
  /** Converts a document frequency to its displayed text. */
  readonly displayFrequency: (frequency: number) => string;
}

function bandText(band: BandInput, joiner: string): string {
  return `${band.displayFrequency(band.frequencyMin)}${joiner}${band.displayFrequency(band.frequencyMax)}`;
}

export function spectrogramPanelHeader(
  channelLabel: string,
  settings: HeaderAnalysisSettings,
  band: BandInput,
): PanelHeader {
  return {
    titleKey: "workspace.spectrogramTitle",
    showAmplitudeLegend: true,
    tags: [channelLabel, ...settingTags(settings), bandText(band, " - ")],
  };
}

export interface TimeRangeInput {
  readonly viewStart: number;
  /** The view's end limited to the document's duration. */
  readonly visibleEnd: number;
  /** Converts a document time to its displayed text. */
  readonly displayTime: (time: number) => string;
}

export function oscillogramPanelHeader(
  channelLabel: string,
  settings: HeaderAnalysisSettings,
  range: TimeRangeInput,
): PanelHeader {
  return {
    titleKey: "workspace.oscillogramTitle",
    showAmplitudeLegend: false,
    tags: [
      channelLabel,
      ...settingTags(settings),
      `${range.displayTime(range.viewStart)} - ${range.displayTime(range.visibleEnd)}`,
    ],
  };
}

/** The header of the placeholder shown for a document without samples: no channel to name. */
export function placeholderPanelHeader(
  settings: HeaderAnalysisSettings,
  band: BandInput,
): PanelHeader {
  return {
    titleKey: "workspace.spectrogramTitle",
    showAmplitudeLegend: true,
    tags: [...settingTags(settings), bandText(band, " — ")],
  };
}
