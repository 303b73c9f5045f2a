import { describe, expect, it } from "vitest";
import {
  columnLetters,
  fillCells,
  moveCell,
  normalizeRange,
  scrollToShow,
  virtualRowWindow,
  type Move,
} from "./sheet-geometry";

describe("columnLetters", () => {
  it.each([
    [0, "A"],
    [25, "Z"],
    [26, "AA"],
    [51, "AZ"],
    [52, "BA"],
    [701, "ZZ"],
    [702, "AAA"],
  ])("column %i is %s", (index, letters) => {
    expect(columnLetters(index)).toBe(letters);
  });
});

describe("virtualRowWindow", () => {
  it.each([
    [
      "at the top",
      0,
      560,
      100_000,
      { first: 0, last: 44, topSpacer: 0, bottomSpacer: (100_000 - 44) * 28 },
    ],
    [
      "scrolled",
      28 * 1000 + 5,
      560,
      100_000,
      { first: 988, last: 1032, topSpacer: 988 * 28, bottomSpacer: (100_000 - 1032) * 28 },
    ],
    [
      "near the end",
      28 * 99_990,
      560,
      100_000,
      { first: 99_978, last: 100_000, topSpacer: 99_978 * 28, bottomSpacer: 0 },
    ],
    ["fewer rows than fit", 0, 560, 3, { first: 0, last: 3, topSpacer: 0, bottomSpacer: 0 }],
    [
      "after rows were removed",
      28 * 500,
      560,
      10,
      { first: 10, last: 10, topSpacer: 280, bottomSpacer: 0 },
    ],
  ])("%s", (_, scrollTop, height, count, expected) => {
    expect(virtualRowWindow(scrollTop, height, count)).toEqual(expected);
  });
});

describe("scrollToShow", () => {
  // A 400 px viewport whose first 56 px are pinned headers; a 28 px span.
  it.each([
    ["in sight, kept", 1000, 1100, 1000],
    ["under the pinned headers, brought below them", 1000, 1030, 974],
    ["above the viewport", 1000, 200, 144],
    ["at the very top, never below zero", 30, 40, 0],
    ["below the viewport, brought to its bottom edge", 1000, 1390, 1018],
    ["just fitting at the bottom, kept", 1000, 1372, 1000],
  ])("%s", (_, scroll, start, expected) => {
    expect(scrollToShow(scroll, 400, 56, start, 28)).toBe(expected);
  });
});

describe("normalizeRange", () => {
  const rows = [4, 0, 3, 1];
  const columns = [0, 2, 3];
  it.each([
    ["in display order", { row: 3, column: 3 }, { row: 4, column: 0 }, [4, 0, 3], [0, 2, 3]],
    ["skipping a hidden column", { row: 0, column: 0 }, { row: 0, column: 2 }, [0], [0, 2]],
    [
      "a hidden end gives the plain interval",
      { row: 1, column: 1 },
      { row: 1, column: 3 },
      [1],
      [1, 2, 3],
    ],
    [
      "a row not displayed gives the plain interval",
      { row: 2, column: 0 },
      { row: 4, column: 0 },
      [2, 3, 4],
      [0],
    ],
  ])("%s", (_, start, end, expectedRows, expectedColumns) => {
    expect(normalizeRange({ start, end }, rows, columns)).toEqual({
      rows: expectedRows,
      columns: expectedColumns,
    });
  });
});

describe("moveCell", () => {
  const rows = [0, 1, 2];
  const columns = [0, 2];
  it.each([
    [{ row: 0, column: 0 }, "up", { row: 0, column: 0 }],
    [{ row: 0, column: 0 }, "down", { row: 1, column: 0 }],
    [{ row: 2, column: 2 }, "down", { row: 2, column: 2 }],
    [{ row: 1, column: 0 }, "right", { row: 1, column: 2 }],
    [{ row: 1, column: 2 }, "right", { row: 1, column: 2 }],
    [{ row: 1, column: 2 }, "next", { row: 2, column: 0 }],
    [{ row: 2, column: 2 }, "next", { row: 2, column: 2 }],
    [{ row: 1, column: 0 }, "previous", { row: 0, column: 2 }],
    [{ row: 7, column: 1 }, "right", { row: 0, column: 2 }],
  ] as const)("%o %s goes to %o", (from, move: Move, expected) => {
    expect(moveCell(from, move, rows, columns)).toEqual(expected);
  });
});

describe("fillCells", () => {
  const grid = [
    ["1", "a", "x"],
    ["2", "b", "y"],
  ];
  const rows = [0, 1, 2, 3, 4, 5, 6, 7];
  const columns = [0, 1, 2, 3, 4, 5];
  const valueAt = (row: number, column: number) => grid[row]?.[column] ?? "";
  const source = (r: number[], c: number[]) => ({ rows: r, columns: c });

  it.each([
    [
      "down four rows repeats the block",
      source([2, 3], [0]),
      { row: 7, column: 0 },
      [
        [4, 0, "1"],
        [5, 0, "2"],
        [6, 0, "1"],
        [7, 0, "2"],
      ],
    ],
    [
      "up two rows writes the block above",
      source([2, 3], [0]),
      { row: 0, column: 0 },
      [
        [0, 0, "1"],
        [1, 0, "2"],
      ],
    ],
    [
      "up one row starts from the block's end",
      source([2, 3], [0]),
      { row: 1, column: 0 },
      [[1, 0, "2"]],
    ],
    [
      "two down and three right is horizontal",
      source([0], [0, 1]),
      { row: 2, column: 4 },
      [
        [0, 2, "1"],
        [0, 3, "a"],
        [0, 4, "1"],
      ],
    ],
    ["equal distances are vertical", source([0], [0]), { row: 1, column: 1 }, [[1, 0, "1"]]],
    ["a target inside the source fills nothing", source([0, 1], [0, 1]), { row: 1, column: 0 }, []],
  ] as const)("%s", (_, from, target, expected) => {
    const cells = fillCells(from, target, rows, columns, (r, c) => valueAt(r < 2 ? r : r - 2, c));
    expect(cells.map((cell) => [cell.row, cell.column, cell.value])).toEqual(expected);
  });

  it("follows the display order of sorted rows and skips hidden columns", () => {
    const cells = fillCells(source([5], [0]), { row: 1, column: 0 }, [5, 3, 1], [0, 2], () => "v");
    expect(cells.map((cell) => [cell.row, cell.column])).toEqual([
      [3, 0],
      [1, 0],
    ]);
    const across = fillCells(source([5], [0]), { row: 5, column: 2 }, [5, 3, 1], [0, 2], () => "v");
    expect(across.map((cell) => [cell.row, cell.column])).toEqual([[5, 2]]);
  });
});
