// Geometry around the graphs: time-axis fractions, frequency ticks, grid line positions and
// the amplitude legend, as numbers and percents. Formatting labels and drawing are not here.
import { paletteColorAt, resolvePalette } from "./spectrogram-palettes";
import { DEFAULT_PANEL_WIDTH } from "./spectrogram-plan";

/** Height assumed for the first spectrogram area until it has been measured. */
export const DEFAULT_PANEL_HEIGHT = 500;

/** Fractions of the view width where the time axis has a tick and a label. */
export function axisFractions(width: number | null): number[] {
  const w = width ?? DEFAULT_PANEL_WIDTH;
  if (w < 520) return [0, 0.5, 1];
  if (w > 1150) return [0, 1 / 6, 2 / 6, 3 / 6, 4 / 6, 5 / 6, 1];
  return [0, 0.25, 0.5, 0.75, 1];
}

/** How a time-axis label sits on its tick: the ends are kept inside the axis. */
export function axisLabelAlignment(fraction: number): "left" | "center" | "right" {
  if (fraction === 0) return "left";
  if (fraction === 1) return "right";
  return "center";
}

export interface FrequencyTick {
  /** Frequency on the displayed scale, in hertz. */
  readonly frequency: number;
  /** Distance from the top of the drawing area, in percent of its height. */
  readonly positionPercent: number;
}

/** A 1-2-5 step giving about `count` ticks over `range`. */
export function niceFrequencyStep(range: number, count: number): number {
  const raw = range / Math.max(1, count - 1);
  const magnitude = 10 ** Math.floor(Math.log10(raw));
  const r = raw / magnitude;
  const factor = r <= 1 ? 1 : r <= 2 ? 2 : r <= 5 ? 5 : 10;
  return magnitude * factor;
}

/**
 * Ticks of the frequency axis at multiples of the step within the displayed band, 0 left out.
 * `frequencyMin` and `frequencyMax` are on the document's scale; `factor` converts to the shown one.
 */
export function frequencyTicks(
  frequencyMin: number,
  frequencyMax: number,
  factor: number,
  areaHeight: number | null,
): FrequencyTick[] {
  const lo = frequencyMin * factor;
  const hi = frequencyMax * factor;
  const range = hi - lo;
  if (!(range > 0) || !Number.isFinite(range)) return [];
  const height = areaHeight ?? DEFAULT_PANEL_HEIGHT;
  const count = height < 180 ? 3 : height > 360 ? 6 : 5;
  const step = niceFrequencyStep(range, count);
  const ticks: FrequencyTick[] = [];
  for (let k = Math.ceil(lo / step); k * step <= hi; k += 1) {
    const frequency = k * step;
    if (frequency <= 0) continue;
    ticks.push({ frequency, positionPercent: (1 - (frequency - lo) / range) * 100 });
  }
  return ticks;
}

export interface HorizontalGrid {
  /** Position of the first line from the top, in percent of the height. */
  readonly offsetPercent: number;
  /** Distance between lines, in percent of the height. */
  readonly sizePercent: number;
}

/** Lines at the displayed frequencies that are multiples of `step`, counted from the top. */
export function horizontalGrid(
  frequencyMin: number,
  frequencyMax: number,
  factor: number,
  step: number,
): HorizontalGrid {
  const lo = frequencyMin * factor;
  const hi = frequencyMax * factor;
  const range = hi - lo;
  if (!(range > 0) || !Number.isFinite(range) || !(step > 0) || !Number.isFinite(step)) {
    return { offsetPercent: 0, sizePercent: 25 };
  }
  let p = ((hi % step) + step) % step;
  const tolerance = step * 1e-9;
  if (Math.abs(p) <= tolerance || Math.abs(p - step) <= tolerance) p = 0;
  return { offsetPercent: (p / range) * 100, sizePercent: (step / range) * 100 };
}

/** Closest spacing of grid lines, in percent: at most about a thousand lines per panel. */
const MIN_GRID_SPACING_PERCENT = 0.1;

/** Positions in percent of the height, capped at 100. */
export function horizontalGridPositions(grid: HorizontalGrid): number[] {
  const size = Math.max(MIN_GRID_SPACING_PERCENT, grid.sizePercent);
  const positions: number[] = [];
  for (let position = grid.offsetPercent; position <= 100 + 1e-7; position += size) {
    positions.push(Math.min(100, position));
  }
  return positions;
}

/** Oscillogram panels get fixed horizontal lines. */
export const OSCILLOGRAM_GRID_POSITIONS: readonly number[] = [0, 25, 50, 75, 100];

/**
 * Vertical lines every `timeStep` document seconds from the start of the view, in percent of
 * the width. A step that is not a positive number gives no lines. A step far below a pixel (a
 * 0.05 s step over an hour-long view) is spread like the horizontal lines, so the lines stay a
 * tint of the area instead of millions of positions.
 */
export function verticalGridPositions(timeStep: number, viewDuration: number): number[] {
  if (!(timeStep > 0) || !Number.isFinite(timeStep)) return [];
  const size = Math.max(MIN_GRID_SPACING_PERCENT, (timeStep / Math.max(0.001, viewDuration)) * 100);
  const positions: number[] = [];
  // The tolerance keeps a line that lands on the right edge despite rounding.
  for (let k = 0; k * size <= 100 + 1e-7; k += 1) positions.push(Math.min(100, k * size));
  return positions;
}

export const AMPLITUDE_LEGEND_WIDTH = 200;
export const AMPLITUDE_LEGEND_HEIGHT = 12;
export const AMPLITUDE_LEGEND_STOP_COUNT = 49;
export const AMPLITUDE_LEGEND_TICKS: readonly number[] = [-120, -90, -60, -30, 0];

/** Where a tick of the legend sits, in percent of the ramp's width. */
export function amplitudeLegendTickPosition(db: number): number {
  return ((db + 120) / 120) * 100;
}

/** The colour the image gives to the level at `ratio` of the −120 … 0 dB range, unquantised. */
export function amplitudeLegendColor(
  ratio: number,
  threshold: number,
  contrast: number,
  paletteKey: string,
): [number, number, number] {
  const db = -120 + ratio * 120;
  const usedThreshold = Math.min(-1, Math.max(-120, threshold));
  const level = clamp01((db - usedThreshold) / -usedThreshold);
  return paletteColorAt(clamp01(level + contrast / 100), resolvePalette(paletteKey));
}

/** Gradient stops of the legend ramp, left to right. */
export function amplitudeLegendStops(
  threshold: number,
  contrast: number,
  paletteKey: string,
): { offsetPercent: number; color: [number, number, number] }[] {
  const last = AMPLITUDE_LEGEND_STOP_COUNT - 1;
  return Array.from({ length: AMPLITUDE_LEGEND_STOP_COUNT }, (_, k) => ({
    offsetPercent: Math.round((k / last) * 100),
    color: amplitudeLegendColor(k / last, threshold, contrast, paletteKey),
  }));
}

function clamp01(value: number): number {
  return Math.min(1, Math.max(0, value));
}
