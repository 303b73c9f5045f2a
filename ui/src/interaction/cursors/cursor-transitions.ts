// One pure transition per user action on the graphs: each takes the cursor state and returns
// the next one, with the effects other features must carry out (seek, power spectrum interval,
// heterodyne tuning). Nothing here touches the DOM, the clock or the view window itself.

import type { Viewport, ViewportAction } from "../../analysis/viewport";
import {
  DRAG_THRESHOLD_PX,
  hasFrequencyBand,
  type CursorMode,
  type CursorState,
  type Drag,
  type SelectionHandle,
  type TemporalSelection,
} from "./cursor-state";
import { xOfTime, type GraphKind, type PanelPointer } from "./graph-point";

/** What the rest of the main window tells the transitions about itself. */
export interface CursorContext {
  readonly heterodyneListening: boolean;
  readonly powerSpectrumOpen: boolean;
}

export type CursorEffect =
  | { readonly type: "seek"; readonly time: number }
  | {
      readonly type: "select-power-spectrum-interval";
      readonly time: number;
      readonly channel: number;
    }
  /** The stored-scale frequency under the pointer; heterodyne listening converts it. */
  | { readonly type: "tune-heterodyne"; readonly frequency: number };

export interface CursorStep {
  readonly state: CursorState;
  readonly effects: readonly CursorEffect[];
}

const PRIMARY_BUTTON = 0;

function unchanged(state: CursorState): CursorStep {
  return { state, effects: [] };
}

function tunesHeterodyne(pointer: PanelPointer, context: CursorContext): boolean {
  return context.heterodyneListening && pointer.graph === "spectrogram";
}

function tune(pointer: PanelPointer): CursorEffect[] {
  return pointer.point.frequency === null
    ? []
    : [{ type: "tune-heterodyne", frequency: pointer.point.frequency }];
}

/** Clears the selection, the marker, the measurement point, the tooltip and any drag. */
export function selectMode(state: CursorState, mode: CursorMode): CursorState {
  return {
    ...state,
    mode,
    temporalSelection: null,
    selectionMarker: null,
    measurementStart: null,
    measurementGraph: null,
    selectionTooltip: null,
    drag: null,
  };
}

export function pointerDown(
  state: CursorState,
  pointer: PanelPointer,
  context: CursorContext,
): CursorStep {
  if (pointer.button !== PRIMARY_BUTTON) return unchanged(state);
  if (tunesHeterodyne(pointer, context)) {
    return { state: { ...state, heterodyneDragging: true }, effects: tune(pointer) };
  }
  const measured: CursorState =
    state.mode === "measure"
      ? {
          ...state,
          temporalSelection: null,
          selectionMarker: null,
          measurementStart: pointer.point,
          measurementGraph: pointer.graph,
        }
      : state;
  const drag: Drag = {
    graph: pointer.graph,
    channel: pointer.channel,
    kind: "create",
    startX: pointer.x,
    startY: pointer.y,
    currentX: pointer.x,
    currentY: pointer.y,
    startTime: pointer.point.time,
    currentTime: pointer.point.time,
    width: pointer.width,
    height: pointer.height,
  };
  return { state: { ...measured, drag }, effects: [] };
}

/** A press on a selection handle: the opposite edge stays put, wherever it lies. */
export function resizeSelection(
  state: CursorState,
  pointer: PanelPointer,
  handle: SelectionHandle,
  viewport: Viewport,
): CursorState {
  const selection = state.temporalSelection;
  if (selection === null || pointer.button !== PRIMARY_BUTTON) return state;
  const anchor = handle === "start" ? selection.end : selection.start;
  return {
    ...state,
    drag: {
      graph: pointer.graph,
      channel: pointer.channel,
      kind: handle,
      startX: xOfTime(anchor, pointer.width, viewport),
      startY: 0,
      currentX: pointer.x,
      currentY: pointer.height,
      startTime: anchor,
      currentTime: pointer.point.time,
      width: pointer.width,
      height: pointer.height,
    },
  };
}

export function pointerMove(state: CursorState, pointer: PanelPointer): CursorStep {
  const hovered: CursorState = {
    ...state,
    hoverPoint: pointer.point,
    selectionTooltip: {
      x: pointer.clientX,
      y: pointer.clientY,
      time: pointer.point.time,
      frequency: pointer.point.frequency,
    },
  };
  if (state.heterodyneDragging && pointer.graph === "spectrogram") {
    return { state: hovered, effects: tune(pointer) };
  }
  const drag = state.drag;
  if (drag === null || drag.graph !== pointer.graph) return unchanged(hovered);
  return {
    state: {
      ...hovered,
      drag: {
        ...drag,
        currentX: pointer.x,
        currentY: pointer.y,
        currentTime: pointer.point.time,
      },
    },
    effects: [],
  };
}

/** The tooltip goes when the pointer leaves a panel; the hover point stays. */
export function pointerLeave(state: CursorState): CursorState {
  return state.selectionTooltip === null ? state : { ...state, selectionTooltip: null };
}

function clamp(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(high, value));
}

function releasedSelection(
  state: CursorState,
  drag: Drag,
  pointer: PanelPointer,
  viewport: Viewport,
): TemporalSelection | null {
  const { width, height } = pointer;
  const x = clamp(pointer.x, 0, width);
  const y = clamp(pointer.y, 0, height);
  const left = Math.max(0, Math.min(drag.startX, x));
  const right = Math.min(width, Math.max(drag.startX, x));
  const top = Math.max(0, Math.min(drag.startY, y));
  const bottom = Math.min(height, Math.max(drag.startY, y));
  if (!(right - left > DRAG_THRESHOLD_PX)) return null;
  const start = viewport.start + (left / width) * viewport.duration;
  const end = start + ((right - left) / width) * viewport.duration;
  const selection: TemporalSelection = { start, end, channel: drag.channel };
  const previous = state.temporalSelection;
  if (drag.kind !== "create") {
    return previous !== null && hasFrequencyBand(previous)
      ? { ...selection, frequencyMin: previous.frequencyMin, frequencyMax: previous.frequencyMax }
      : selection;
  }
  if (state.mode !== "measure" || drag.graph !== "spectrogram") return selection;
  const low = viewport.frequencyMin;
  const high = viewport.frequencyMax;
  if (!(bottom - top > DRAG_THRESHOLD_PX)) {
    return { ...selection, frequencyMin: low, frequencyMax: high };
  }
  const range = high - low;
  return {
    ...selection,
    frequencyMin: clamp(high - (bottom / height) * range, low, high),
    frequencyMax: clamp(high - (top / height) * range, low, high),
  };
}

export function pointerUp(
  state: CursorState,
  pointer: PanelPointer,
  viewport: Viewport,
  context: CursorContext,
): CursorState {
  if (tunesHeterodyne(pointer, context)) return { ...state, heterodyneDragging: false };
  const drag = state.drag;
  if (drag === null || drag.graph !== pointer.graph) return state;
  const selection = releasedSelection(state, drag, pointer, viewport);
  if (selection === null) return { ...state, drag: null };
  return {
    ...state,
    drag: null,
    suppressNextClick: true,
    temporalSelection: selection,
    selectionMarker: null,
  };
}

export function graphClick(
  state: CursorState,
  pointer: PanelPointer,
  context: CursorContext,
): CursorStep {
  if (state.suppressNextClick) return unchanged({ ...state, suppressNextClick: false });
  if (tunesHeterodyne(pointer, context)) return unchanged(state);
  const { time } = pointer.point;
  if (state.mode === "measure") {
    return unchanged({
      ...state,
      temporalSelection: null,
      selectionMarker: null,
      measurementStart: pointer.point,
      measurementGraph: pointer.graph,
    });
  }
  const seek: CursorEffect = { type: "seek", time };
  if (context.powerSpectrumOpen) {
    return {
      state: { ...state, selectionChannel: pointer.channel },
      effects: [{ type: "select-power-spectrum-interval", time, channel: pointer.channel }, seek],
    };
  }
  return {
    state: {
      ...state,
      selectionChannel: pointer.channel,
      temporalSelection: null,
      selectionMarker: time,
    },
    effects: [seek],
  };
}

/** The view actions that show the selection, and the state with the selection gone. */
export function zoomTemporalSelection(state: CursorState): {
  readonly state: CursorState;
  readonly viewportActions: readonly ViewportAction[];
} {
  const selection = state.temporalSelection;
  if (selection === null) return { state, viewportActions: [] };
  const viewportActions: ViewportAction[] = [
    { type: "set-start", start: selection.start },
    { type: "set-duration", duration: selection.end - selection.start },
  ];
  if (hasFrequencyBand(selection) && selection.frequencyMax > selection.frequencyMin) {
    viewportActions.push(
      { type: "set-frequency-min", frequencyMin: selection.frequencyMin },
      { type: "set-frequency-max", frequencyMax: selection.frequencyMax },
    );
  }
  return { state: clearSelection(state), viewportActions };
}

/** Clears the selection, the marker and the measurement point. */
export function clearSelection(state: CursorState): CursorState {
  return {
    ...state,
    temporalSelection: null,
    selectionMarker: null,
    measurementStart: null,
    measurementGraph: null,
  };
}

/** Clears the measurement point only. */
export function clearMeasurement(state: CursorState): CursorState {
  return { ...state, measurementStart: null, measurementGraph: null };
}

export function showContextMenu(
  state: CursorState,
  x: number,
  y: number,
  graph: GraphKind | null,
  channel: number | null,
): CursorState {
  return { ...state, contextMenu: { x, y, graph, channel } };
}

export function closeContextMenu(state: CursorState): CursorState {
  return state.contextMenu === null ? state : { ...state, contextMenu: null };
}

/** The three actions other features use on the selection, the marker and the selection channel. */
export type SelectionAction =
  | { readonly type: "set-range"; readonly selection: TemporalSelection | null }
  | { readonly type: "set-marker"; readonly marker: number | null }
  | { readonly type: "set-channel"; readonly channel: number | null };

export function dispatchSelection(state: CursorState, action: SelectionAction): CursorState {
  switch (action.type) {
    case "set-range":
      return { ...state, temporalSelection: action.selection };
    case "set-marker":
      return { ...state, selectionMarker: action.marker };
    case "set-channel":
      return { ...state, selectionChannel: action.channel };
  }
}
