// The toolbar's two spectrogram sliders as data: their ranges and the share of the track drawn
// in the accent colour. Setting the session values is the settings store's business.

import type { TranslationKey } from "../../i18n/en";

export interface SliderSpec {
  readonly label: TranslationKey;
  readonly title: TranslationKey;
  readonly min: number;
  readonly max: number;
  /** Appended to the shown value. */
  readonly unit: string;
}

export const THRESHOLD_SLIDER: SliderSpec = {
  label: "toolbar.threshold",
  title: "toolbar.thresholdTitle",
  min: -120,
  max: -20,
  unit: " dB",
};

export const CONTRAST_SLIDER: SliderSpec = {
  label: "toolbar.contrast",
  title: "toolbar.contrastTitle",
  min: -50,
  max: 50,
  unit: "",
};

/** The filled share of the track left of the thumb, in percent, kept within 0–100. */
export function sliderFillPercent(value: number, min: number, max: number): number {
  if (!(max > min) || !Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, ((value - min) / (max - min)) * 100));
}
