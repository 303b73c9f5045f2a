// Keeps the displayed order, the column ranks and the column values between renders, so that a
// table of 100,000 rows is sorted again only when a row changes in a sorted or filtered column.
// It decides nothing about the order itself: that is row-order's.

import {
  columnRanks,
  displayedOrder,
  valuesForColumn,
  type ColumnFilters,
  type SortEntry,
} from "./row-order";
import type { Row } from "./table-document";

interface OrderEntry {
  readonly sort: readonly SortEntry[];
  readonly filters: ColumnFilters;
  readonly order: readonly number[];
}

/** The columns whose cells differ, comparing row by row; null when the row count changed. */
function changedColumns(previous: readonly Row[], next: readonly Row[]): Set<number> | null {
  if (previous.length !== next.length) return null;
  const columns = new Set<number>();
  for (let i = 0; i < next.length; i += 1) {
    const before = previous[i];
    const after = next[i];
    if (before === after) continue;
    const width = Math.max(before.length, after.length);
    for (let c = 0; c < width; c += 1) if (before[c] !== after[c]) columns.add(c);
  }
  return columns;
}

export class RowOrderCache {
  private rows: readonly Row[] | null = null;
  private readonly ranks = new Map<number, Int32Array>();
  private readonly values = new Map<number, string[]>();
  private last: OrderEntry | null = null;

  private adopt(rows: readonly Row[]): void {
    if (rows === this.rows) return;
    const changed = this.rows === null ? null : changedColumns(this.rows, rows);
    this.rows = rows;
    if (changed === null) {
      this.ranks.clear();
      this.values.clear();
      this.last = null;
      return;
    }
    for (const column of changed) {
      this.ranks.delete(column);
      this.values.delete(column);
    }
    const last = this.last;
    if (
      last !== null &&
      (last.sort.some((entry) => changed.has(entry.column)) ||
        [...last.filters.keys()].some((column) => changed.has(column)))
    ) {
      this.last = null;
    }
  }

  valuesForColumn(rows: readonly Row[], column: number): readonly string[] {
    this.adopt(rows);
    let values = this.values.get(column);
    if (values === undefined) {
      values = valuesForColumn(rows, column);
      this.values.set(column, values);
    }
    return values;
  }

  order(
    rows: readonly Row[],
    sort: readonly SortEntry[],
    filters: ColumnFilters,
  ): readonly number[] {
    this.adopt(rows);
    const last = this.last;
    if (last !== null && last.sort === sort && last.filters === filters) return last.order;
    const order = displayedOrder(rows, sort, filters, (column) => {
      let ranks = this.ranks.get(column);
      if (ranks === undefined) {
        ranks = columnRanks(rows, column);
        this.ranks.set(column, ranks);
      }
      return ranks;
    });
    this.last = { sort, filters, order };
    return order;
  }
}
