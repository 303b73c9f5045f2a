// The sheet's arithmetic: column letters, which rows exist in the page, how a range spans the
// displayed rows and visible columns, keyboard moves and the fill handle's region. Pure numbers;
// the view draws what these decide.

import type { CellValue } from "./table-document";

export const ROW_HEIGHT = 28;
export const EXTRA_ROWS = 12;

export interface CellRef {
  readonly row: number;
  readonly column: number;
}

export interface CellRange {
  readonly start: CellRef;
  readonly end: CellRef;
}

/** A, B … Z, AA, AB … from a 0-based column index. */
export function columnLetters(index: number): string {
  let letters = "";
  for (let n = index + 1; n > 0; n = Math.floor((n - 1) / 26)) {
    letters = String.fromCharCode(65 + ((n - 1) % 26)) + letters;
  }
  return letters;
}

export interface RowWindow {
  readonly first: number;
  readonly last: number;
  readonly topSpacer: number;
  readonly bottomSpacer: number;
}

/** The displayed rows that exist in the page, and the spacers keeping the scroll height. */
export function virtualRowWindow(
  scrollTop: number,
  viewportHeight: number,
  displayedCount: number,
): RowWindow {
  const first = Math.min(
    displayedCount,
    Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - EXTRA_ROWS),
  );
  const count = Math.ceil(viewportHeight / ROW_HEIGHT) + 2 * EXTRA_ROWS;
  const last = Math.min(displayedCount, first + count);
  return {
    first,
    last,
    topSpacer: first * ROW_HEIGHT,
    bottomSpacer: (displayedCount - last) * ROW_HEIGHT,
  };
}

/**
 * The scroll offset along one axis that shows the span [start, start + size) whole, where the
 * first `lead` pixels of the viewport are covered by pinned headers: the offset moved as little
 * as it takes, or kept when the span is already in sight.
 */
export function scrollToShow(
  scroll: number,
  viewport: number,
  lead: number,
  start: number,
  size: number,
): number {
  if (start - lead < scroll) return Math.max(0, start - lead);
  if (start + size > scroll + viewport) return start + size - viewport;
  return scroll;
}

/** Indices between two members of an order, inclusive; the plain interval when one is missing. */
export function spanIn(order: readonly number[], a: number, b: number): number[] {
  const i = order.indexOf(a);
  const j = order.indexOf(b);
  if (i < 0 || j < 0) {
    const low = Math.min(a, b);
    return Array.from({ length: Math.max(a, b) - low + 1 }, (_, k) => low + k);
  }
  return order.slice(Math.min(i, j), Math.max(i, j) + 1);
}

/** The data indices in display order; until rows can be sorted or filtered, all of them. */
export function displayedRowsOf(count: number): number[] {
  return Array.from({ length: count }, (_, i) => i);
}

export function visibleColumnsOf(count: number, hidden: readonly number[]): number[] {
  const hiddenSet = new Set(hidden);
  return Array.from({ length: count }, (_, i) => i).filter((c) => !hiddenSet.has(c));
}

export interface NormalizedRange {
  readonly rows: readonly number[];
  readonly columns: readonly number[];
}

export function normalizeRange(
  range: CellRange,
  displayedRows: readonly number[],
  visibleColumns: readonly number[],
): NormalizedRange {
  return {
    rows: spanIn(displayedRows, range.start.row, range.end.row),
    columns: spanIn(visibleColumns, range.start.column, range.end.column),
  };
}

export type Move = "up" | "down" | "left" | "right" | "next" | "previous";

/**
 * One step from a cell. Arrows stop at the edges; next and previous wrap to the following or
 * preceding row. A row that is not displayed starts from the first displayed row, a hidden
 * column from the first visible one.
 */
export function moveCell(
  from: CellRef,
  move: Move,
  displayedRows: readonly number[],
  visibleColumns: readonly number[],
): CellRef {
  if (displayedRows.length === 0 || visibleColumns.length === 0) return from;
  let r = Math.max(0, displayedRows.indexOf(from.row));
  let c = Math.max(0, visibleColumns.indexOf(from.column));
  const lastR = displayedRows.length - 1;
  const lastC = visibleColumns.length - 1;
  if (move === "up") r = Math.max(0, r - 1);
  else if (move === "down") r = Math.min(lastR, r + 1);
  else if (move === "left") c = Math.max(0, c - 1);
  else if (move === "right") c = Math.min(lastC, c + 1);
  else if (move === "next") {
    if (c < lastC) c += 1;
    else if (r < lastR) [r, c] = [r + 1, 0];
  } else if (c > 0) c -= 1;
  else if (r > 0) [r, c] = [r - 1, lastC];
  return { row: displayedRows[r], column: visibleColumns[c] };
}

function modulo(n: number, m: number): number {
  return ((n % m) + m) % m;
}

/** The cells a fill writes and their values; nothing when the target lies within the source. */
export function fillCells(
  source: NormalizedRange,
  target: CellRef,
  displayedRows: readonly number[],
  visibleColumns: readonly number[],
  valueAt: (row: number, column: number) => string,
): CellValue[] {
  const rowPositions = source.rows.map((r) => displayedRows.indexOf(r));
  const columnPositions = source.columns.map((c) => visibleColumns.indexOf(c));
  if (rowPositions.some((p) => p < 0) || columnPositions.some((p) => p < 0)) return [];
  const top = Math.min(...rowPositions);
  const bottom = Math.max(...rowPositions);
  const left = Math.min(...columnPositions);
  const right = Math.max(...columnPositions);
  const targetRow = displayedRows.indexOf(target.row);
  const targetColumn = visibleColumns.indexOf(target.column);
  if (targetRow < 0 || targetColumn < 0) return [];
  const dv = targetRow < top ? top - targetRow : Math.max(0, targetRow - bottom);
  const dh = targetColumn < left ? left - targetColumn : Math.max(0, targetColumn - right);
  if (dv === 0 && dh === 0) return [];
  const cells: CellValue[] = [];
  if (dv >= dh) {
    const height = bottom - top + 1;
    const from = Math.min(targetRow, top);
    const to = Math.max(targetRow, bottom);
    for (let p = from; p <= to; p += 1) {
      if (p >= top && p <= bottom) continue;
      const sourceRow = displayedRows[top + modulo(p - top, height)];
      for (const column of source.columns) {
        cells.push({ row: displayedRows[p], column, value: valueAt(sourceRow, column) });
      }
    }
  } else {
    const width = right - left + 1;
    const from = Math.min(targetColumn, left);
    const to = Math.max(targetColumn, right);
    for (let p = from; p <= to; p += 1) {
      if (p >= left && p <= right) continue;
      const sourceColumn = visibleColumns[left + modulo(p - left, width)];
      for (const row of source.rows) {
        cells.push({ row, column: visibleColumns[p], value: valueAt(row, sourceColumn) });
      }
    }
  }
  return cells;
}
