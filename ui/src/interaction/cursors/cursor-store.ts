// The cursor state shared by the main window's features: a store holding one CursorState that
// views and other features (playback, editing, power spectrum, menus) subscribe to. Pointer
// moves are coalesced to one commit per display frame; every other action commits at once,
// after any move still waiting. Effects of an action go to the host given at creation.

import type { Viewport, ViewportAction } from "../../analysis/viewport";
import {
  INITIAL_CURSOR_STATE,
  type CursorMode,
  type CursorState,
  type SelectionHandle,
} from "./cursor-state";
import {
  clearMeasurement,
  clearSelection,
  closeContextMenu,
  dispatchSelection,
  graphClick,
  pointerDown,
  pointerLeave,
  pointerMove,
  pointerUp,
  resizeSelection,
  selectMode,
  showContextMenu,
  zoomTemporalSelection,
  type CursorContext,
  type CursorEffect,
  type CursorStep,
  type SelectionAction,
} from "./cursor-transitions";
import type { GraphKind, PanelPointer } from "./graph-point";

/** What the main window provides: its current situation and the operations effects call. */
export interface CursorHost {
  context(): CursorContext;
  seek(time: number): void;
  selectPowerSpectrumInterval(time: number, channel: number): void;
  tuneHeterodyne(frequency: number): void;
  dispatchViewport(actions: readonly ViewportAction[]): void;
}

export interface FrameScheduler {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

export const ANIMATION_FRAMES: FrameScheduler = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

export interface CursorStore {
  getSnapshot(): CursorState;
  subscribe(listener: () => void): () => void;
  selectMode(mode: CursorMode): void;
  pointerDown(pointer: PanelPointer): void;
  resizeSelection(pointer: PanelPointer, handle: SelectionHandle, viewport: Viewport): void;
  pointerMove(pointer: PanelPointer): void;
  pointerUp(pointer: PanelPointer, viewport: Viewport): void;
  pointerLeave(): void;
  graphClick(pointer: PanelPointer): void;
  zoomTemporalSelection(): void;
  clearSelection(): void;
  clearMeasurement(): void;
  showContextMenu(x: number, y: number, graph: GraphKind | null, channel: number | null): void;
  closeContextMenu(): void;
  /** "set-range", "set-marker" and "set-channel", for playback, editing and the menus. */
  dispatchSelection(action: SelectionAction): void;
  /** Drops a pending frame; the store stays usable. */
  dispose(): void;
}

export function createCursorStore(
  host: CursorHost,
  frames: FrameScheduler = ANIMATION_FRAMES,
  initial: CursorState = INITIAL_CURSOR_STATE,
): CursorStore {
  let committed = initial;
  let pending: CursorState | null = null;
  let frame: number | null = null;
  const listeners = new Set<() => void>();

  const latest = () => pending ?? committed;

  function commit(next: CursorState) {
    pending = null;
    if (frame !== null) {
      frames.cancel(frame);
      frame = null;
    }
    if (next === committed) return;
    committed = next;
    for (const listener of [...listeners]) listener();
  }

  function run(effects: readonly CursorEffect[]) {
    for (const effect of effects) {
      if (effect.type === "seek") host.seek(effect.time);
      else if (effect.type === "select-power-spectrum-interval") {
        host.selectPowerSpectrumInterval(effect.time, effect.channel);
      } else host.tuneHeterodyne(effect.frequency);
    }
  }

  const now = (transition: (state: CursorState) => CursorState) => commit(transition(latest()));
  const step = (make: (state: CursorState) => CursorStep) => {
    const result = make(latest());
    commit(result.state);
    run(result.effects);
  };

  return {
    getSnapshot: () => committed,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    selectMode: (mode) => now((state) => selectMode(state, mode)),
    pointerDown: (pointer) => step((state) => pointerDown(state, pointer, host.context())),
    resizeSelection: (pointer, handle, viewport) =>
      now((state) => resizeSelection(state, pointer, handle, viewport)),
    pointerMove(pointer) {
      const result = pointerMove(latest(), pointer);
      pending = result.state;
      frame ??= frames.request(() => {
        frame = null;
        if (pending !== null) commit(pending);
      });
      run(result.effects);
    },
    pointerUp: (pointer, viewport) =>
      now((state) => pointerUp(state, pointer, viewport, host.context())),
    pointerLeave: () => now(pointerLeave),
    graphClick: (pointer) => step((state) => graphClick(state, pointer, host.context())),
    zoomTemporalSelection() {
      const result = zoomTemporalSelection(latest());
      commit(result.state);
      if (result.viewportActions.length > 0) host.dispatchViewport(result.viewportActions);
    },
    clearSelection: () => now(clearSelection),
    clearMeasurement: () => now(clearMeasurement),
    showContextMenu: (x, y, graph, channel) =>
      now((state) => showContextMenu(state, x, y, graph, channel)),
    closeContextMenu: () => now(closeContextMenu),
    dispatchSelection: (action) => now((state) => dispatchSelection(state, action)),
    dispose() {
      if (frame !== null) frames.cancel(frame);
      frame = null;
    },
  };
}
