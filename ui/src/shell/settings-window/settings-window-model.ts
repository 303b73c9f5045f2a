// What the settings window shows besides the drafts themselves: the summary lines' values, the
// calculated rate, the frequency fields' bounds, the interpreted Nyquist and the slider fill.
// Pure values from the document and the settings; the drafts are edited by the settings store.

import { frequencyInterpretationFactor } from "../../analysis/interpretation";
import { formatFrequency, formatGroupedNumber } from "../../i18n/formatters";
import type { AudioDocumentState } from "../../document/audio-document-store";
import type { AppliedSettings } from "../../settings/settings-types";
import { DEFAULT_SOUND_FORMAT_SAMPLE_RATE } from "../../settings/settings-types";

/** The document facts the panels read. */
export type SettingsDocument = Pick<
  AudioDocumentState,
  "activeFile" | "sampleRate" | "channels" | "wavMetadata"
>;

/** A number field's text as a draft value: an empty or unreadable field gives 0. */
export function numberFromField(text: string): number {
  if (text.trim() === "") return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

/** The rate the frequency fields are bounded by: the open document's, else 38,400 Hz. */
export function documentSampleRate(document: SettingsDocument): number {
  return document.activeFile === null || !(document.sampleRate > 0)
    ? DEFAULT_SOUND_FORMAT_SAMPLE_RATE
    : document.sampleRate;
}

export interface FrequencyFieldBounds {
  readonly minimum: { readonly min: number; readonly max: number };
  readonly maximum: { readonly min: number; readonly max: number };
}

/** Both fields are in hertz of the recording as stored, before any interpretation. */
export function frequencyFieldBounds(document: SettingsDocument): FrequencyFieldBounds {
  const half = documentSampleRate(document) / 2;
  return { minimum: { min: 0, max: half - 1 }, maximum: { min: 1, max: half } };
}

/** The Nyquist frequency as the graphs show frequencies: through the interpretation in force. */
export function interpretedNyquistText(
  document: SettingsDocument,
  applied: Pick<AppliedSettings, "soundFormatSampleRate" | "timeExpansionFactor">,
): string {
  const rate = documentSampleRate(document);
  const factor = frequencyInterpretationFactor(
    applied.soundFormatSampleRate,
    rate,
    applied.timeExpansionFactor,
  );
  return formatFrequency((rate / 2) * factor);
}

export interface SummaryValues {
  readonly sampleRate: string;
  readonly bits: number;
  readonly channels: number;
}

/** The general panel's line: channels from the WAV header, else the document, else one. */
export function audioSummaryValues(document: SettingsDocument, locale: string): SummaryValues {
  const fromDocument = document.channels.length > 0 ? document.channels.length : 1;
  return {
    sampleRate: formatGroupedNumber(document.sampleRate, locale),
    bits: document.wavMetadata?.bitsPerSample ?? 16,
    channels: document.wavMetadata?.channels ?? fromDocument,
  };
}

/** The spectrogram panel's line: channels are the document's, at least one. */
export function spectrogramSummaryValues(
  document: SettingsDocument,
  locale: string,
): SummaryValues {
  return {
    sampleRate: formatGroupedNumber(document.sampleRate, locale),
    bits: document.wavMetadata?.bitsPerSample ?? 16,
    channels: Math.max(1, document.channels.length),
  };
}

/** The real rate the drafts describe: both values count as at least 1. */
export function calculatedSampleRateText(
  drafts: { readonly soundFormatSampleRate: number; readonly timeExpansionFactor: number },
  locale: string,
): string {
  const rate = Math.max(1, drafts.soundFormatSampleRate || 0);
  const factor = Math.max(1, drafts.timeExpansionFactor || 0);
  return formatGroupedNumber(rate * factor, locale);
}

/** How much of a slider's track left of the thumb is painted, in percent. */
export function sliderFillPercent(value: number, min: number, max: number): number {
  if (!(max > min) || !Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, ((value - min) / (max - min)) * 100));
}

/** "25 %" for an opacity of 0.25. */
export function opacityText(opacity: number): string {
  return `${Math.round(opacity * 100)} %`;
}
