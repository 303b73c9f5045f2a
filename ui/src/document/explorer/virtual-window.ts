// Which rows of the explorer's list are built for a scroll position and panel height, and where
// to scroll so that one row is in view. Only arithmetic; the list element applies it.

export const ROW_HEIGHT_PX = 26;
/** Rows built beyond each edge of the visible ones, so a quick scroll shows no gap. */
export const EXTRA_ROWS = 8;
export const INDENT_BASE_PX = 8;
export const INDENT_PER_DEPTH_PX = 14;

export interface RowWindow {
  /** Rows first to last − 1 are built. */
  readonly first: number;
  readonly last: number;
  readonly totalHeightPx: number;
  /**
   * The most rows ever built at once for this panel height. Row `index` is drawn in the element
   * `index % slotCount`, which no other built row shares, so a row that stays built keeps its
   * element and a new list reuses the elements of the old one instead of making new ones.
   */
  readonly slotCount: number;
}

export function rowWindow(rowCount: number, scrollTopPx: number, panelHeightPx: number): RowWindow {
  const visible = Math.ceil(Math.max(0, panelHeightPx) / ROW_HEIGHT_PX);
  const slotCount = visible + 2 * EXTRA_ROWS;
  const first = Math.max(0, Math.floor(Math.max(0, scrollTopPx) / ROW_HEIGHT_PX) - EXTRA_ROWS);
  const last = Math.min(rowCount, first + slotCount);
  return {
    first: Math.min(first, last),
    last,
    totalHeightPx: rowCount * ROW_HEIGHT_PX,
    slotCount,
  };
}

export function rowTopPx(index: number): number {
  return index * ROW_HEIGHT_PX;
}

export function rowIndentPx(depth: number): number {
  return INDENT_BASE_PX + INDENT_PER_DEPTH_PX * depth;
}

/** The smallest scroll change that shows row `index` whole; the same position when it already is. */
export function scrollToReveal(index: number, scrollTopPx: number, panelHeightPx: number): number {
  const top = rowTopPx(index);
  const bottom = top + ROW_HEIGHT_PX;
  if (top < scrollTopPx) return top;
  if (bottom > scrollTopPx + panelHeightPx) return Math.max(0, bottom - panelHeightPx);
  return scrollTopPx;
}
