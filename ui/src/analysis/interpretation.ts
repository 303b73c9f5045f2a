// Conversion of stored times and frequencies (the document's own scales) into the values shown
// to the user, through the interpretation factor of time-expanded recordings. The audio data
// and the stored view are never converted; the text formatting itself is the caller's formatter.

export type ClockFormatter = (seconds: number, precise: boolean) => string;
export type FrequencyFormatter = (hertz: number | null) => string;

/**
 * F = sound-format rate ÷ declared rate × time-expansion factor. A shown time is t ÷ F and a
 * shown frequency f × F. Inputs that give no positive finite factor (no document yet) give 1,
 * so nothing shown is divided by zero.
 */
export function frequencyInterpretationFactor(
  soundFormatSampleRate: number,
  sampleRate: number,
  timeExpansionFactor: number,
): number {
  const factor = (soundFormatSampleRate / sampleRate) * timeExpansionFactor;
  return factor > 0 && Number.isFinite(factor) ? factor : 1;
}

/** The real sampling rate of the recorded sound. */
export function interpretedSampleRate(
  soundFormatSampleRate: number,
  timeExpansionFactor: number,
): number {
  return soundFormatSampleRate * timeExpansionFactor;
}

export interface DisplayFormatters {
  displayTime(seconds: number, precise?: boolean): string;
  displayFrequency(hertz: number | null): string;
  displayDurationMs(seconds: number): string;
}

/** The formatters every axis and readout of the main window uses, for one factor. */
export function createDisplayFormatters(
  factor: number,
  formatClock: ClockFormatter,
  formatFrequency: FrequencyFormatter,
): DisplayFormatters {
  return {
    displayTime: (seconds, precise = false) => formatClock(seconds / factor, precise),
    displayFrequency: (hertz) => formatFrequency(hertz === null ? null : hertz * factor),
    displayDurationMs: (seconds) => `${((seconds / factor) * 1000).toFixed(2)} ms`,
  };
}
