// Where each overlay of a panel sits, in percent of its drawing area, so a resize moves them
// without any recomputation: selection rectangle and band, handles, selection marker,
// playhead and measurement cross. Each answers null when the overlay is not on that panel.

import type { Viewport } from "../../analysis/viewport";
import {
  belongsToChannel,
  hasFrequencyBand,
  type CursorState,
  type SelectionHandle,
  type TemporalSelection,
} from "./cursor-state";
import type { GraphKind } from "./graph-point";

export interface VerticalSpan {
  readonly topPercent: number;
  readonly heightPercent: number;
}

export interface OverlayBox extends VerticalSpan {
  readonly leftPercent: number;
  readonly widthPercent: number;
}

/** A vertical line or handle at `leftPercent`, spanning the vertical span. */
export interface OverlayLine extends VerticalSpan {
  readonly leftPercent: number;
}

export interface OverlayPoint {
  readonly leftPercent: number;
  readonly topPercent: number;
}

const FULL_HEIGHT: VerticalSpan = { topPercent: 0, heightPercent: 100 };

function clampPercent(value: number): number {
  return Math.max(0, Math.min(100, value));
}

export function timePercent(time: number, viewport: Viewport): number {
  return ((time - viewport.start) / viewport.duration) * 100;
}

function frequencyPercent(frequency: number, viewport: Viewport): number {
  return (
    ((viewport.frequencyMax - frequency) / (viewport.frequencyMax - viewport.frequencyMin)) * 100
  );
}

/** The band between two frequencies; full height when the view has no positive band. */
export function frequencyBand(
  frequencyMin: number,
  frequencyMax: number,
  viewport: Viewport,
): VerticalSpan {
  if (!(viewport.frequencyMax - viewport.frequencyMin > 0)) return FULL_HEIGHT;
  const top = clampPercent(frequencyPercent(frequencyMax, viewport));
  const bottom = clampPercent(frequencyPercent(frequencyMin, viewport));
  return { topPercent: top, heightPercent: Math.max(0, bottom - top) };
}

function selectionBand(
  selection: TemporalSelection | null,
  graph: GraphKind,
  viewport: Viewport,
): VerticalSpan {
  return graph === "spectrogram" && selection !== null && hasFrequencyBand(selection)
    ? frequencyBand(selection.frequencyMin, selection.frequencyMax, viewport)
    : FULL_HEIGHT;
}

/** The part of [from, to] seconds that lies in the view; null when none of it does. */
function timeSpan(from: number, to: number, viewport: Viewport, vertical: VerticalSpan) {
  if (!(viewport.duration > 0)) return null;
  const left = clampPercent(timePercent(Math.min(from, to), viewport));
  const right = clampPercent(timePercent(Math.max(from, to), viewport));
  if (right <= left && (left === 0 || left === 100)) return null;
  return { leftPercent: left, widthPercent: right - left, ...vertical };
}

export function selectionStyle(
  state: CursorState,
  viewport: Viewport,
  graph: GraphKind,
  channel: number,
): OverlayBox | null {
  const drag = state.drag;
  if (drag !== null && drag.graph === graph && drag.channel === channel) {
    if (drag.kind !== "create") {
      const band = selectionBand(state.temporalSelection, graph, viewport);
      return timeSpan(drag.startTime, drag.currentTime, viewport, band);
    }
    if (state.mode === "measure" && graph === "spectrogram") {
      if (!(drag.width > 0 && drag.height > 0)) return null;
      const x = (value: number) => clampPercent((value / drag.width) * 100);
      const y = (value: number) => clampPercent((value / drag.height) * 100);
      const left = x(Math.min(drag.startX, drag.currentX));
      const top = y(Math.min(drag.startY, drag.currentY));
      return {
        leftPercent: left,
        widthPercent: x(Math.max(drag.startX, drag.currentX)) - left,
        topPercent: top,
        heightPercent: y(Math.max(drag.startY, drag.currentY)) - top,
      };
    }
    return timeSpan(drag.startTime, drag.currentTime, viewport, FULL_HEIGHT);
  }
  const selection = state.temporalSelection;
  if (selection === null || !belongsToChannel(selection.channel, channel)) return null;
  return timeSpan(
    selection.start,
    selection.end,
    viewport,
    selectionBand(selection, graph, viewport),
  );
}

/** Each handle is a hit strip centred on its edge; none while a drag is in progress. */
export function selectionHandleStyle(
  state: CursorState,
  viewport: Viewport,
  handle: SelectionHandle,
  graph: GraphKind,
  channel: number,
): OverlayLine | null {
  const selection = state.temporalSelection;
  if (selection === null || state.drag !== null || !(viewport.duration > 0)) return null;
  if (!belongsToChannel(selection.channel, channel)) return null;
  const left = timePercent(handle === "start" ? selection.start : selection.end, viewport);
  if (left < 0 || left > 100) return null;
  return { leftPercent: left, ...selectionBand(selection, graph, viewport) };
}

function lineAt(time: number, viewport: Viewport): OverlayLine | null {
  if (!(viewport.duration > 0)) return null;
  const left = timePercent(time, viewport);
  return left < 0 || left > 100 ? null : { leftPercent: left, ...FULL_HEIGHT };
}

export function selectionMarkerStyle(
  state: CursorState,
  viewport: Viewport,
  channel: number,
): OverlayLine | null {
  if (state.selectionMarker === null) return null;
  if (!belongsToChannel(state.selectionChannel, channel)) return null;
  return lineAt(state.selectionMarker, viewport);
}

/** The playback position in percent of the view; −1 when the view has no duration. */
export function cursorPercent(currentTime: number, viewport: Viewport): number {
  return viewport.duration === 0 ? -1 : timePercent(currentTime, viewport);
}

export function playheadStyle(
  currentTime: number,
  showPlaybackMarker: boolean,
  viewport: Viewport,
): OverlayLine | null {
  const left = cursorPercent(currentTime, viewport);
  return showPlaybackMarker && left >= 0 && left <= 100
    ? { leftPercent: left, ...FULL_HEIGHT }
    : null;
}

/**
 * The playhead's offset in CSS pixels from the left of a drawing area `areaWidth` pixels wide,
 * snapped to device pixels as a line placed in percent would be; null when it is not drawn.
 * The line moves by a transform, so its movement repaints nothing under it.
 */
export function playheadOffset(
  currentTime: number,
  showPlaybackMarker: boolean,
  viewport: Viewport,
  areaWidth: number,
  devicePixelRatio: number,
): number | null {
  const line = playheadStyle(currentTime, showPlaybackMarker, viewport);
  if (line === null || !(areaWidth > 0)) return null;
  const scale = devicePixelRatio > 0 ? devicePixelRatio : 1;
  return Math.round((line.leftPercent / 100) * areaWidth * scale) / scale;
}

/** On a spectrogram at the point's frequency, halfway up on the oscillogram. */
export function measurementCrossStyle(
  state: CursorState,
  viewport: Viewport,
  graph: GraphKind,
): OverlayPoint | null {
  const point = state.measurementStart;
  if (point === null || state.measurementGraph !== graph || !(viewport.duration > 0)) return null;
  const range = viewport.frequencyMax - viewport.frequencyMin;
  const topPercent =
    graph === "spectrogram" && point.frequency !== null && range > 0
      ? frequencyPercent(point.frequency, viewport)
      : 50;
  return { leftPercent: timePercent(point.time, viewport), topPercent };
}
