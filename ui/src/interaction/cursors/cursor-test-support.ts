// Builders shared by the cursor tests: a 1000 × 500 area over a 10 s view of 0 to 100 kHz,
// pointers placed by pixel on it, and a store whose effects and frames go nowhere.

import type { Viewport } from "../../analysis/viewport";
import { INITIAL_CURSOR_STATE, type CursorState } from "./cursor-state";
import { createCursorStore, type CursorStore } from "./cursor-store";
import { panelPointer, type GraphKind, type PanelPointer } from "./graph-point";

export const TEST_VIEW: Viewport = {
  start: 2,
  duration: 10,
  frequencyMin: 0,
  frequencyMax: 100_000,
};
export const TEST_AREA = { left: 100, top: 50, width: 1000, height: 500 };

export function pointerAt(
  x: number,
  y: number,
  options: { graph?: GraphKind; channel?: number; button?: number; view?: Viewport } = {},
): PanelPointer {
  return panelPointer(
    {
      graph: options.graph ?? "spectrogram",
      channel: options.channel ?? 0,
      button: options.button ?? 0,
      clientX: TEST_AREA.left + x,
      clientY: TEST_AREA.top + y,
    },
    TEST_AREA,
    options.view ?? TEST_VIEW,
  );
}

/** A store over `state` whose effects do nothing and whose pointer moves are never committed. */
export function idleCursorStore(state: CursorState = INITIAL_CURSOR_STATE): CursorStore {
  const host = {
    context: () => ({ heterodyneListening: false, powerSpectrumOpen: false }),
    seek: () => undefined,
    selectPowerSpectrumInterval: () => undefined,
    tuneHeterodyne: () => undefined,
    dispatchViewport: () => undefined,
  };
  return createCursorStore(host, { request: () => 0, cancel: () => undefined }, state);
}
