// The heterodyne detector's reference frequency as the user moves it: from a point on the
// spectrogram, by wheel steps within the displayed range, and where its line is drawn. All on
// the displayed (interpreted) frequency scale; no audio here.

export const INITIAL_HETERODYNE_FREQUENCY = 40000;
export const WHEEL_STEP_HZ = 1000;
export const FINE_WHEEL_STEP_HZ = 100;

/** The reference for a point on the spectrogram at a stored-scale frequency. */
export function frequencyAtPoint(storedFrequency: number, interpretationFactor: number): number {
  return Math.max(0, storedFrequency * interpretationFactor);
}

/** One wheel event: up (negative delta) raises the reference; the result stays on the display. */
export function frequencyAfterWheel(
  frequency: number,
  wheel: { readonly deltaY: number; readonly shiftKey: boolean },
  viewFrequencyMax: number,
  interpretationFactor: number,
): number {
  const step = wheel.shiftKey ? FINE_WHEEL_STEP_HZ : WHEEL_STEP_HZ;
  const next = frequency + (wheel.deltaY < 0 ? step : -step);
  return Math.min(Math.max(0, next), Math.max(1, viewFrequencyMax * interpretationFactor));
}

/** The line's top edge in percent of the panel height; the view bounds are stored-scale. */
export function markerTopPercent(
  frequency: number,
  interpretationFactor: number,
  view: { readonly frequencyMin: number; readonly frequencyMax: number },
): number {
  const span = Math.max(1, view.frequencyMax - view.frequencyMin);
  return (1 - (frequency / interpretationFactor - view.frequencyMin) / span) * 100;
}
