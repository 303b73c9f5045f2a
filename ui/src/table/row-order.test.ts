import { describe, expect, it } from "vitest";
import {
  clearColumnSort,
  displayedOrder,
  hideAllValues,
  isValueTicked,
  renumberAfterDeletion,
  renumberAfterDuplication,
  setColumnFilter,
  showAllValues,
  sortColumn,
  sortPriority,
  valuesForColumn,
  type ColumnFilters,
  type SortEntry,
} from "./row-order";

const column = (texts: readonly string[]) => texts.map((text) => [text]);
const none: ColumnFilters = new Map();

describe("sorting one column", () => {
  it.each([
    ["digit runs compare as numbers", ["10", "2", "1"], "asc", ["1", "2", "10"]],
    ["the empty text comes first", ["b", "", "a"], "asc", ["", "a", "b"]],
    [
      "accented letters sit beside their base letter",
      ["eb", "éa", "f", "ea"],
      "asc",
      ["éa", "ea", "eb", "f"],
    ],
    [
      "case and accent ties keep data order",
      ["Éa", "ea", "EA", "éa"],
      "asc",
      ["Éa", "ea", "EA", "éa"],
    ],
    [
      "descending reverses but keeps ties in data order",
      ["a", "B", "b", "c"],
      "desc",
      ["c", "B", "b", "a"],
    ],
  ] as const)("%s", (_, texts, direction, expected) => {
    const rows = column(texts);
    const order = displayedOrder(rows, [{ column: 0, direction }], none);
    expect(order.map((i) => rows[i][0])).toEqual(expected);
  });

  it("treats an absent cell as the empty text", () => {
    const rows = [["b"], [], ["a"]];
    expect(displayedOrder(rows, [{ column: 0, direction: "asc" }], none)).toEqual([1, 2, 0]);
  });
});

describe("the sort list", () => {
  // species, confidence
  const rows = [
    ["Pipistrelle", "0.9"],
    ["Noctule", "0.5"],
    ["Pipistrelle", "0.2"],
    ["Noctule", "0.7"],
  ];

  it("orders by the first entry, then breaks ties with the next", () => {
    const sort = sortColumn(sortColumn([], 0, "asc"), 1, "asc");
    expect(displayedOrder(rows, sort, none)).toEqual([1, 3, 2, 0]);
  });

  it("re-sorting a column keeps its priority and reverses it", () => {
    const sort = sortColumn(sortColumn(sortColumn([], 0, "asc"), 1, "asc"), 0, "desc");
    expect(sort).toEqual([
      { column: 0, direction: "desc" },
      { column: 1, direction: "asc" },
    ]);
    expect(displayedOrder(rows, sort, none)).toEqual([2, 0, 1, 3]);
  });

  it("clearing the first entry moves the second up to priority 1", () => {
    const sort: SortEntry[] = [
      { column: 0, direction: "asc" },
      { column: 1, direction: "desc" },
    ];
    const cleared = clearColumnSort(sort, 0);
    expect(sortPriority(cleared, 1)).toEqual({ priority: 1, direction: "desc" });
    expect(sortPriority(cleared, 0)).toBeNull();
  });

  it("an empty list keeps data order", () => {
    expect(displayedOrder(rows, [], none)).toEqual([0, 1, 2, 3]);
  });
});

describe("value filters", () => {
  const rows = [
    ["Noctule", "site A"],
    ["Pipistrelle", "site B"],
    ["", "site A"],
    ["noctule", "site A"],
  ];
  const values = valuesForColumn(rows, 0);

  it("lists distinct values in collation order, the empty text included", () => {
    expect(values).toEqual(["", "Noctule", "noctule", "Pipistrelle"]);
  });

  type Change = readonly [string, boolean];
  it.each<[string, readonly Change[], number[]]>([
    ["unticking from no set hides only that value", [["Noctule", false]], [1, 2, 3]],
    ["the comparison is exact and case-sensitive", [["noctule", false]], [0, 1, 2]],
    [
      "unticking every value leaves an empty set that shows all rows",
      values.map((v) => [v, false]),
      [0, 1, 2, 3],
    ],
    [
      "re-ticking a value adds it back",
      [
        ["Noctule", false],
        ["Noctule", true],
      ],
      [0, 1, 2, 3],
    ],
  ] as const)("%s", (_, changes, expected) => {
    let filters: ColumnFilters = none;
    for (const [value, ticked] of changes) {
      filters = setColumnFilter(filters, 0, value, ticked, values);
    }
    expect(displayedOrder(rows, [], filters)).toEqual(expected);
  });

  it("filters on two columns combine with AND", () => {
    const filters = new Map([
      [0, new Set(["Noctule", "noctule"])],
      [1, new Set(["site A"])],
    ]);
    expect(displayedOrder(rows, [], filters)).toEqual([0, 3]);
  });

  it("Hide all unticks every box yet shows every row; Show all ticks them all", () => {
    const hidden = hideAllValues(none, 0);
    expect(values.some((v) => isValueTicked(hidden, 0, v))).toBe(false);
    expect(displayedOrder(rows, [], hidden)).toEqual([0, 1, 2, 3]);
    const shown = showAllValues(hidden, 0, values);
    expect(values.every((v) => isValueTicked(shown, 0, v))).toBe(true);
  });

  it("after Show all a new text in the column is filtered out", () => {
    const filters = showAllValues(none, 0, values);
    const edited = rows.map((row, i) => (i === 1 ? ["Sérotine", row[1]] : row));
    expect(displayedOrder(edited, [], filters)).toEqual([0, 2, 3]);
  });
});

describe("column renumbering", () => {
  const view = {
    sort: [
      { column: 3, direction: "asc" },
      { column: 1, direction: "desc" },
    ] as SortEntry[],
    filters: new Map([
      [1, new Set(["x"])],
      [4, new Set(["y"])],
    ]),
    hiddenColumns: [1, 4],
  };

  it("deletion drops the deleted columns' entries and shifts the later ones", () => {
    const next = renumberAfterDeletion(view, [1, 2]);
    expect(next.sort).toEqual([{ column: 1, direction: "asc" }]);
    expect([...next.filters]).toEqual([[2, new Set(["y"])]]);
    expect(next.hiddenColumns).toEqual([2]);
  });

  it("duplication shifts the columns after each copy", () => {
    const next = renumberAfterDuplication(view, [0, 3]);
    expect(next.sort.map((e) => e.column)).toEqual([4, 2]);
    expect([...next.filters.keys()]).toEqual([2, 6]);
    expect(next.hiddenColumns).toEqual([2, 6]);
  });
});
