import { describe, expect, it } from "vitest";
import { RowOrderCache } from "./row-order-cache";
import type { SortEntry } from "./row-order";

const edit = (rows: string[][], row: number, column: number, text: string) =>
  rows.map((r, i) => (i === row ? r.map((c, j) => (j === column ? text : c)) : r));

describe("RowOrderCache", () => {
  const rows = [
    ["b", "x"],
    ["a", "y"],
    ["c", "z"],
  ];
  const sort: SortEntry[] = [{ column: 0, direction: "asc" }];
  const filters = new Map<number, Set<string>>();

  it("keeps the order when an edit touches no sorted or filtered column", () => {
    const cache = new RowOrderCache();
    const order = cache.order(rows, sort, filters);
    expect(order).toEqual([1, 0, 2]);
    expect(cache.order(edit(rows, 0, 1, "w"), sort, filters)).toBe(order);
  });

  it("sorts again when an edit touches the sorted column", () => {
    const cache = new RowOrderCache();
    cache.order(rows, sort, filters);
    expect(cache.order(edit(rows, 2, 0, "0"), sort, filters)).toEqual([2, 1, 0]);
  });

  it("filters again when an edit touches a filtered column", () => {
    const cache = new RowOrderCache();
    const kept = new Map([[1, new Set(["x", "y", "z"])]]);
    cache.order(rows, [], kept);
    expect(cache.order(edit(rows, 1, 1, "new"), [], kept)).toEqual([0, 2]);
  });

  it("lists a column's values again only after that column changed", () => {
    const cache = new RowOrderCache();
    const first = cache.valuesForColumn(rows, 1);
    const edited = edit(rows, 0, 0, "d");
    expect(cache.valuesForColumn(edited, 1)).toBe(first);
    expect(cache.valuesForColumn(edited, 0)).toEqual(["a", "c", "d"]);
    expect(cache.valuesForColumn([...rows, ["e", "x"]], 0)).toEqual(["a", "b", "c", "e"]);
  });
});
