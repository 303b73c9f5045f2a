// Builders shared by the cursor tests: a 1000 × 500 area over a 10 s view of 0 to 100 kHz, and
// pointers placed by pixel on it.

import type { Viewport } from "../../analysis/viewport";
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
