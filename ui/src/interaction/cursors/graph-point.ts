// Where a pointer over a panel's drawing area lands on the document's own time and frequency
// scales. Time is not clamped (a captured pointer may leave the area); frequency stays inside
// the shown band. It knows nothing of drags, modes or the display conversion.

import type { Viewport } from "../../analysis/viewport";

export type GraphKind = "spectrogram" | "waveform";

export interface GraphPoint {
  readonly time: number;
  /** Hertz; null for points taken on the oscillogram. */
  readonly frequency: number | null;
}

/** The drawing area's box in window coordinates, as getBoundingClientRect gives it. */
export interface AreaBounds {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

/** The bottom pixel row maps just above the band's lower bound, so every point lies inside the band. */
export const FREQUENCY_FRACTION_LIMIT = 0.999999;

/** One pointer event over a panel, with everything the transitions need from it. */
export interface PanelPointer {
  readonly graph: GraphKind;
  readonly channel: number;
  readonly button: number;
  /** Window coordinates. */
  readonly clientX: number;
  readonly clientY: number;
  /** Pixels relative to the drawing area, and the area's size. */
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly point: GraphPoint;
}

export interface PointerInput {
  readonly graph: GraphKind;
  readonly channel: number;
  readonly button: number;
  readonly clientX: number;
  readonly clientY: number;
}

export function timeAtX(x: number, width: number, viewport: Viewport): number {
  return viewport.start + (width > 0 ? x / width : 0) * viewport.duration;
}

export function xOfTime(time: number, width: number, viewport: Viewport): number {
  return viewport.duration > 0 ? ((time - viewport.start) / viewport.duration) * width : 0;
}

export function pointAt(
  x: number,
  y: number,
  width: number,
  height: number,
  viewport: Viewport,
  graph: GraphKind,
): GraphPoint {
  const time = timeAtX(x, width, viewport);
  if (graph === "waveform") return { time, frequency: null };
  const fraction = Math.min(FREQUENCY_FRACTION_LIMIT, Math.max(0, height > 0 ? y / height : 0));
  const frequency =
    viewport.frequencyMax - fraction * (viewport.frequencyMax - viewport.frequencyMin);
  return { time, frequency };
}

/** `viewport` must carry the band actually drawn (a maximum of 0 already resolved to Nyquist). */
export function panelPointer(
  input: PointerInput,
  bounds: AreaBounds,
  viewport: Viewport,
): PanelPointer {
  const x = input.clientX - bounds.left;
  const y = input.clientY - bounds.top;
  return {
    ...input,
    x,
    y,
    width: bounds.width,
    height: bounds.height,
    point: pointAt(x, y, bounds.width, bounds.height, viewport, input.graph),
  };
}
