// Where the measure tooltip sits inside a drawing area: beside its anchor with a gap, on the
// left and above when it fits, never closer than a margin to the area's edges. Pixels only;
// the text and its measurement are the component's.

export const TOOLTIP_GAP_PX = 12;
export const TOOLTIP_MARGIN_PX = 4;

export interface Size {
  readonly width: number;
  readonly height: number;
}

function placeAlong(anchor: number, size: number, areaSize: number): number {
  const before = anchor - TOOLTIP_GAP_PX - size;
  const preferred = before >= TOOLTIP_MARGIN_PX ? before : anchor + TOOLTIP_GAP_PX;
  const highest = areaSize - size - TOOLTIP_MARGIN_PX;
  return Math.max(TOOLTIP_MARGIN_PX, Math.min(highest, preferred));
}

/** Top-left corner of the tooltip, relative to the drawing area. */
export function placeMeasureTooltip(
  anchorX: number,
  anchorY: number,
  tooltip: Size,
  area: Size,
): { readonly left: number; readonly top: number } {
  return {
    left: placeAlong(anchorX, tooltip.width, area.width),
    top: placeAlong(anchorY, tooltip.height, area.height),
  };
}
