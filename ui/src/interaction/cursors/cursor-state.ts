// The interaction state of the graphs as one plain record: mode, time selection, selection
// marker and channel, measurement point, hover point, tooltip, drag in progress and context
// menu. Only the record and its shape live here; the actions that change it are in
// cursor-transitions.

import type { GraphKind, GraphPoint } from "./graph-point";

export type CursorMode = "navigate" | "measure";
export type DragKind = "create" | "start" | "end";
export type SelectionHandle = "start" | "end";

/** A release must move more than this many pixels to make a selection. */
export const DRAG_THRESHOLD_PX = 5;

export interface TemporalSelection {
  readonly start: number;
  readonly end: number;
  /** The channel of the panel it was made on; null means every channel. */
  readonly channel: number | null;
  /** Both or neither: a selection with both is a time-frequency selection. */
  readonly frequencyMin?: number;
  readonly frequencyMax?: number;
}

export interface Drag {
  readonly graph: GraphKind;
  readonly channel: number;
  readonly kind: DragKind;
  /** Pixels relative to the drawing area; startX may lie outside it for a handle drag. */
  readonly startX: number;
  readonly startY: number;
  readonly currentX: number;
  readonly currentY: number;
  readonly startTime: number;
  readonly currentTime: number;
  /** The drawing area's size when the drag started, so its rectangle can be drawn in percent. */
  readonly width: number;
  readonly height: number;
}

export interface SelectionTooltip {
  readonly x: number;
  readonly y: number;
  readonly time: number;
  readonly frequency: number | null;
}

export interface ContextMenuRequest {
  readonly x: number;
  readonly y: number;
  readonly graph: GraphKind | null;
  readonly channel: number | null;
}

export interface CursorState {
  readonly mode: CursorMode;
  readonly temporalSelection: TemporalSelection | null;
  readonly selectionMarker: number | null;
  readonly selectionChannel: number | null;
  readonly measurementStart: GraphPoint | null;
  readonly measurementGraph: GraphKind | null;
  /** Kept when the pointer leaves a panel. */
  readonly hoverPoint: GraphPoint | null;
  readonly selectionTooltip: SelectionTooltip | null;
  readonly drag: Drag | null;
  readonly contextMenu: ContextMenuRequest | null;
  readonly suppressNextClick: boolean;
  readonly heterodyneDragging: boolean;
}

export const INITIAL_CURSOR_STATE: CursorState = {
  mode: "navigate",
  temporalSelection: null,
  selectionMarker: null,
  selectionChannel: null,
  measurementStart: null,
  measurementGraph: null,
  hoverPoint: null,
  selectionTooltip: null,
  drag: null,
  contextMenu: null,
  suppressNextClick: false,
  heterodyneDragging: false,
};

export function hasFrequencyBand(
  selection: TemporalSelection,
): selection is TemporalSelection & { frequencyMin: number; frequencyMax: number } {
  return selection.frequencyMin !== undefined && selection.frequencyMax !== undefined;
}

/** Whether a panel of `channel` shows something tied to `owner` (null: every channel). */
export function belongsToChannel(owner: number | null, channel: number): boolean {
  return owner === null || owner === channel;
}
