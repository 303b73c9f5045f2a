// Arithmetic of the power spectrum plot, free of any canvas: the band, where each point lands in
// device pixels (dB or linear amplitude scale), the Bresenham line between points, the level
// axis labels, the cursor's reading and the interpolated peak. Drawing is the view's job.

import type { PowerSpectrumPoint, PowerSpectrumResult } from "./power-spectrum-types";

export const PLOT_TOP_DB = 0;
export const PLOT_BOTTOM_DB = -120;
export const LEVEL_LABEL_COUNT = 7;
export const FREQUENCY_LABEL_COUNT = 5;

export type LevelScale = "decibels" | "linear";

export interface PlotBand {
  readonly fmin: number;
  readonly fmax: number;
}

export function plotBand(
  result: Pick<PowerSpectrumResult, "frequencyMin" | "frequencyMax"> | null,
): PlotBand {
  const fmin = Number.isFinite(result?.frequencyMin) ? (result?.frequencyMin ?? 0) : 0;
  const fmax = Number.isFinite(result?.frequencyMax) ? (result?.frequencyMax ?? 1) : 1;
  return { fmin, fmax: Math.max(fmin + 1, fmax) };
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

export function amplitudeOf(decibels: number): number {
  return 10 ** (decibels / 20);
}

/** The vertical scale: a level's fraction of the height from the top (0) to the bottom (1). */
export interface LevelMapping {
  readonly scale: LevelScale;
  /** The amplitude at the top of a linear plot: the curve's highest. */
  readonly topAmplitude: number;
}

export function levelMapping(
  scale: LevelScale,
  values: readonly PowerSpectrumPoint[],
): LevelMapping {
  let top = 0;
  for (const point of values) top = Math.max(top, amplitudeOf(point.decibels));
  return { scale, topAmplitude: top };
}

export function levelFraction(decibels: number, mapping: LevelMapping): number {
  if (mapping.scale === "decibels") {
    return (
      (PLOT_TOP_DB - clamp(decibels, PLOT_BOTTOM_DB, PLOT_TOP_DB)) / (PLOT_TOP_DB - PLOT_BOTTOM_DB)
    );
  }
  if (!(mapping.topAmplitude > 0)) return 1;
  return 1 - clamp(amplitudeOf(decibels) / mapping.topAmplitude, 0, 1);
}

/** The seven level labels from top to bottom. */
export function levelLabels(mapping: LevelMapping): string[] {
  return Array.from({ length: LEVEL_LABEL_COUNT }, (_, k) => {
    const fraction = k / (LEVEL_LABEL_COUNT - 1);
    if (mapping.scale === "decibels") {
      const level = PLOT_TOP_DB + fraction * (PLOT_BOTTOM_DB - PLOT_TOP_DB);
      return `${level === 0 ? 0 : level} dB`;
    }
    const amplitude = mapping.topAmplitude * (1 - fraction);
    return amplitude === 0 ? "0" : amplitude.toPrecision(3);
  });
}

/** The five frequencies under the plot, from left to right. */
export function frequencyTicks(band: PlotBand): number[] {
  return Array.from(
    { length: FREQUENCY_LABEL_COUNT },
    (_, k) => band.fmin + (k / (FREQUENCY_LABEL_COUNT - 1)) * (band.fmax - band.fmin),
  );
}

export interface PixelPoint {
  readonly x: number;
  readonly y: number;
}

/** A point's pixel in a W × H canvas; frequencies outside the band land on the edge columns. */
export function pointPixel(
  point: PowerSpectrumPoint,
  band: PlotBand,
  width: number,
  height: number,
  mapping: LevelMapping,
): PixelPoint {
  const spread = (point.frequency - band.fmin) / Math.max(1, band.fmax - band.fmin);
  return {
    x: Math.round(clamp(spread * (width - 1), 0, width - 1)),
    y: Math.round(levelFraction(point.decibels, mapping) * (height - 1)),
  };
}

/** Every pixel of Bresenham's line from one point to the other, both ends included. */
export function bresenhamLine(
  from: PixelPoint,
  to: PixelPoint,
  plot: (x: number, y: number) => void,
): void {
  let { x, y } = from;
  const dx = Math.abs(to.x - x);
  const dy = -Math.abs(to.y - y);
  const sx = x < to.x ? 1 : -1;
  const sy = y < to.y ? 1 : -1;
  let error = dx + dy;
  for (;;) {
    plot(x, y);
    if (x === to.x && y === to.y) return;
    const doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += sx;
    }
    if (doubled <= dx) {
      error += dx;
      y += sy;
    }
  }
}

/**
 * The top-left corners of the d × d squares that draw the curve, d = max(1, round(ratio)),
 * each centred on its pixel: one square for a single point, else one per Bresenham step.
 */
export function curveSquares(
  values: readonly PowerSpectrumPoint[],
  band: PlotBand,
  width: number,
  height: number,
  mapping: LevelMapping,
  pixelRatio: number,
): { size: number; corners: PixelPoint[] } {
  const size = Math.max(1, Math.round(pixelRatio));
  const offset = Math.floor(size / 2);
  const corners: PixelPoint[] = [];
  const square = (x: number, y: number) => corners.push({ x: x - offset, y: y - offset });
  const pixels = values.map((point) => pointPixel(point, band, width, height, mapping));
  if (pixels.length === 1) square(pixels[0].x, pixels[0].y);
  for (let i = 1; i < pixels.length; i += 1) bresenhamLine(pixels[i - 1], pixels[i], square);
  return { size, corners };
}

/**
 * The curve's level at a frequency, interpolated linearly between the two nearest values with
 * the spacing of the first two; −120 without values.
 */
export function levelAt(values: readonly PowerSpectrumPoint[], frequency: number): number {
  if (values.length === 0) return PLOT_BOTTOM_DB;
  if (values.length === 1) return values[0].decibels;
  const first = values[0].frequency;
  const spacing = values[1].frequency - first;
  if (spacing === 0) return values[0].decibels;
  const position = clamp((frequency - first) / spacing, 0, values.length - 1);
  const lower = Math.min(Math.floor(position), values.length - 2);
  const part = position - lower;
  return values[lower].decibels * (1 - part) + values[lower + 1].decibels * part;
}

export interface CursorReading {
  readonly frequency: number;
  /** 0 … 1 across the canvas. */
  readonly fraction: number;
  readonly decibels: number;
}

export function cursorReading(
  values: readonly PowerSpectrumPoint[],
  band: PlotBand,
  fraction: number,
): CursorReading {
  const j = clamp(Number.isFinite(fraction) ? fraction : 0, 0, 1);
  const frequency = band.fmin + j * (band.fmax - band.fmin);
  return { frequency, fraction: j, decibels: levelAt(values, frequency) };
}

/**
 * The highest point, refined by the parabola through it and its two neighbours (in dB), the
 * usual reading of a call's peak frequency; null without values.
 */
export function findPeak(values: readonly PowerSpectrumPoint[]): PowerSpectrumPoint | null {
  if (values.length === 0) return null;
  let best = 0;
  for (let k = 1; k < values.length; k += 1) {
    if (values[k].decibels > values[best].decibels) best = k;
  }
  const peak = values[best];
  if (best === 0 || best === values.length - 1) return peak;
  const before = values[best - 1].decibels;
  const after = values[best + 1].decibels;
  const curvature = before - 2 * peak.decibels + after;
  if (curvature >= 0) return peak;
  const shift = (0.5 * (before - after)) / curvature;
  const spacing = (values[best + 1].frequency - values[best - 1].frequency) / 2;
  return {
    frequency: peak.frequency + shift * spacing,
    decibels: peak.decibels - 0.25 * (before - after) * shift,
  };
}
