// Which rows the sheet shows and in which order: the sort list with its priorities, the value
// filters per column, the distinct values of a column, and how both follow column deletions.
// Pure values in, new values out; the document's own row order is never touched here.

import type { Row } from "./table-document";

export type SortDirection = "asc" | "desc";

export interface SortEntry {
  readonly column: number;
  readonly direction: SortDirection;
}

/** Allowed texts per column; a column without a set, or with an empty one, does not filter. */
export type ColumnFilters = ReadonlyMap<number, ReadonlySet<string>>;

export interface RowView {
  readonly sort: readonly SortEntry[];
  readonly filters: ColumnFilters;
  readonly hiddenColumns: readonly number[];
}

export const EMPTY_ROW_VIEW: RowView = { sort: [], filters: new Map(), hiddenColumns: [] };

// One collator for every comparison: creating one per call costs more than the comparison.
const collator = new Intl.Collator("fr", { numeric: true, sensitivity: "base" });

export const compareTexts: (a: string, b: string) => number = collator.compare;

/** A sorted column keeps its priority when its direction changes; a new one comes last. */
export function sortColumn(
  sort: readonly SortEntry[],
  column: number,
  direction: SortDirection,
): SortEntry[] {
  return sort.some((entry) => entry.column === column)
    ? sort.map((entry) => (entry.column === column ? { column, direction } : entry))
    : [...sort, { column, direction }];
}

export function clearColumnSort(sort: readonly SortEntry[], column: number): SortEntry[] {
  return sort.filter((entry) => entry.column !== column);
}

/** The column's 1-based priority and direction, or null when it is not sorted. */
export function sortPriority(
  sort: readonly SortEntry[],
  column: number,
): { priority: number; direction: SortDirection } | null {
  const index = sort.findIndex((entry) => entry.column === column);
  return index < 0 ? null : { priority: index + 1, direction: sort[index].direction };
}

function withFilter(filters: ColumnFilters, column: number, set: ReadonlySet<string>) {
  const next = new Map(filters);
  next.set(column, set);
  return next;
}

/**
 * Ticking or unticking one value. A column that had no set starts from all its values, so the
 * first untick hides exactly that value.
 */
export function setColumnFilter(
  filters: ColumnFilters,
  column: number,
  value: string,
  ticked: boolean,
  columnValues: readonly string[],
): ColumnFilters {
  const set = new Set(filters.get(column) ?? columnValues);
  if (ticked) set.add(value);
  else set.delete(value);
  return withFilter(filters, column, set);
}

export function showAllValues(
  filters: ColumnFilters,
  column: number,
  columnValues: readonly string[],
): ColumnFilters {
  return withFilter(filters, column, new Set(columnValues));
}

/** An empty set unticks every box, which filters nothing until one is ticked again. */
export function hideAllValues(filters: ColumnFilters, column: number): ColumnFilters {
  return withFilter(filters, column, new Set());
}

/** A box is ticked when its value is allowed, or always when the column has no set. */
export function isValueTicked(filters: ColumnFilters, column: number, value: string): boolean {
  const set = filters.get(column);
  return set === undefined || set.has(value);
}

/** Deleting columns drops their sorts, filters and hidden marks and shifts the later ones. */
export function renumberAfterDeletion(view: RowView, deleted: readonly number[]): RowView {
  const gone = new Set(deleted);
  const shifted = (column: number) => column - deleted.filter((d) => d < column).length;
  return {
    sort: view.sort
      .filter((entry) => !gone.has(entry.column))
      .map((entry) => ({ ...entry, column: shifted(entry.column) })),
    filters: new Map(
      [...view.filters]
        .filter(([column]) => !gone.has(column))
        .map(([column, set]) => [shifted(column), set]),
    ),
    hiddenColumns: view.hiddenColumns.filter((c) => !gone.has(c)).map(shifted),
  };
}

/** Duplicating columns moves the later columns right; their sorts, filters and marks follow. */
export function renumberAfterDuplication(view: RowView, duplicated: readonly number[]): RowView {
  const shifted = (column: number) => column + duplicated.filter((d) => d < column).length;
  return {
    sort: view.sort.map((entry) => ({ ...entry, column: shifted(entry.column) })),
    filters: new Map([...view.filters].map(([column, set]) => [shifted(column), set])),
    hiddenColumns: view.hiddenColumns.map(shifted),
  };
}

/** The distinct texts of a column over all rows, an absent cell being the empty text. */
export function valuesForColumn(rows: readonly Row[], column: number): string[] {
  const distinct = new Set<string>();
  for (const row of rows) distinct.add(row[column] ?? "");
  return [...distinct].sort(compareTexts);
}

/**
 * Each row's rank in a column: rows whose texts compare equal share a rank. The distinct texts
 * are sorted once, so a sort over many rows compares integers instead of calling the collator.
 */
export function columnRanks(rows: readonly Row[], column: number): Int32Array {
  const distinct = new Map<string, number>();
  for (const row of rows) distinct.set(row[column] ?? "", 0);
  const texts = [...distinct.keys()].sort(compareTexts);
  let rank = 0;
  texts.forEach((text, i) => {
    if (i > 0 && compareTexts(texts[i - 1], text) !== 0) rank += 1;
    distinct.set(text, rank);
  });
  const ranks = new Int32Array(rows.length);
  rows.forEach((row, i) => {
    ranks[i] = distinct.get(row[column] ?? "") ?? 0;
  });
  return ranks;
}

/** The rows passing every filter: exact, case-sensitive, untrimmed comparisons, all with AND. */
export function filteredRows(rows: readonly Row[], filters: ColumnFilters): number[] {
  const active = [...filters].filter(([, set]) => set.size > 0);
  const kept: number[] = [];
  for (let i = 0; i < rows.length; i += 1) {
    const row = rows[i];
    if (active.every(([column, set]) => set.has(row[column] ?? ""))) kept.push(i);
  }
  return kept;
}

/**
 * The displayed row order: the data indices of the rows passing the filters, sorted by the sort
 * list in priority order; rows equal on every entry keep their data order.
 */
export function displayedOrder(
  rows: readonly Row[],
  sort: readonly SortEntry[],
  filters: ColumnFilters,
  ranksOf: (column: number) => Int32Array = (column) => columnRanks(rows, column),
): number[] {
  const kept = filteredRows(rows, filters);
  if (sort.length === 0) return kept;
  const keys = sort.map((entry) => ({
    ranks: ranksOf(entry.column),
    sign: entry.direction === "asc" ? 1 : -1,
  }));
  return kept.sort((a, b) => {
    for (const { ranks, sign } of keys) {
      const difference = ranks[a] - ranks[b];
      if (difference !== 0) return sign * difference;
    }
    return a - b;
  });
}
