// Geometry and decisions of the navigation bar under the graphs: the thumb's place in the track,
// which arrows are enabled, what a track click does and where a dragged thumb puts the view.
// Pure functions of positions and sizes; the bar's drawing and pointer wiring live elsewhere.

import type { ShiftDirection, Viewport } from "./viewport";

export const NAVIGATION_BUTTON_WIDTH_PX = 25;
export const NAVIGATION_TRACK_HEIGHT_PX = 10;
export const NAVIGATION_THUMB_MIN_WIDTH_PX = 7;

type ViewSpan = Pick<Viewport, "start" | "duration">;

export interface ThumbGeometry {
  /** Offset of the thumb from the track's left edge, in pixels. */
  readonly left: number;
  readonly width: number;
}

/**
 * The thumb spans the view's share of the document, at least 7 pixels wide and never outside
 * the track. Without a document duration (a blank file) it fills the track.
 */
export function thumbGeometry(
  view: ViewSpan,
  documentDuration: number,
  trackWidth: number,
): ThumbGeometry {
  const track = Math.max(0, trackWidth);
  if (!(documentDuration > 0)) return { left: 0, width: track };
  const width = Math.min(
    track,
    Math.max(NAVIGATION_THUMB_MIN_WIDTH_PX, (view.duration / documentDuration) * track),
  );
  const left = Math.max(0, Math.min(track - width, (view.start / documentDuration) * track));
  return { left, width };
}

export interface ArrowState {
  readonly canShiftBack: boolean;
  readonly canShiftForward: boolean;
}

export function arrowState(view: ViewSpan, documentDuration: number): ArrowState {
  return {
    canShiftBack: view.start > 0,
    canShiftForward: view.start + view.duration < documentDuration,
  };
}

/**
 * A click at `x` pixels into the track shifts one view towards the click when it falls outside
 * the view's span; a click on the thumb gives null.
 */
export function trackClickDirection(
  x: number,
  trackWidth: number,
  view: ViewSpan,
  documentDuration: number,
): ShiftDirection | null {
  if (!(trackWidth > 0) || !(documentDuration > 0)) return null;
  const fraction = x / trackWidth;
  if (fraction < view.start / documentDuration) return -1;
  if (fraction > (view.start + view.duration) / documentDuration) return 1;
  return null;
}

export interface ThumbDrag {
  readonly pointerX: number;
  readonly viewStart: number;
  readonly viewDuration: number;
  readonly documentDuration: number;
}

/** Notes where a thumb drag began; null when the whole document is in view and nothing can move. */
export function beginThumbDrag(
  pointerX: number,
  view: ViewSpan,
  documentDuration: number,
): ThumbDrag | null {
  if (!(view.duration < documentDuration)) return null;
  return {
    pointerX,
    viewStart: view.start,
    viewDuration: view.duration,
    documentDuration,
  };
}

/** The view start for the pointer at `pointerX` during a drag, kept inside the document. */
export function dragViewStart(drag: ThumbDrag, pointerX: number, trackWidth: number): number {
  if (!(trackWidth > 0)) return drag.viewStart;
  const start = drag.viewStart + ((pointerX - drag.pointerX) / trackWidth) * drag.documentDuration;
  return Math.max(0, Math.min(drag.documentDuration - drag.viewDuration, start));
}
