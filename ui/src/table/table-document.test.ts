import { describe, expect, it } from "vitest";
import {
  addColumn,
  createTableDocument,
  deleteColumns,
  deleteRows,
  duplicateColumns,
  duplicateRows,
  followLanguage,
  importTable,
  insertColumn,
  insertRow,
  lastPathComponent,
  markSaved,
  newTable,
  setCells,
  undo,
  updateCell,
  type TableDocument,
} from "./table-document";

const en = (index: number) => `Column ${index}`;
const fr = (index: number) => `Colonne ${index}`;

function table(headers: string[], rows: string[][]): TableDocument {
  return importTable(
    createTableDocument(en),
    { headers, rows },
    { path: "/d/t.csv", name: "t.csv" },
    ";",
    "utf-8",
  );
}

describe("undo stack", () => {
  it("keeps the 25 newest snapshots: the 26th change drops the oldest", () => {
    let doc = table(["a"], [["0"]]);
    for (let i = 1; i <= 26; i += 1) doc = setCells(doc, [{ row: 0, column: 0, value: `${i}` }]);
    // The import's own snapshot and the first change's are gone.
    expect(doc.undoStack).toHaveLength(25);
    const values: string[] = [];
    while (doc.undoStack.length > 0) {
      doc = undo(doc);
      values.push(doc.rows[0][0]);
    }
    expect(values).toEqual(Array.from({ length: 25 }, (_, i) => `${25 - i}`));
    expect(undo(doc)).toBe(doc);
  });

  it("restores headers and rows, marks modified and keeps widths by position", () => {
    const start = { ...table(["a", "b"], [["1", "2"]]), columnWidths: [200, 90] };
    const done = undo(deleteColumns(start, [0], en));
    expect(done).toMatchObject({ headers: ["a", "b"], rows: [["1", "2"]], dirty: true });
    expect(done.columnWidths).toEqual([90, 160]);
  });
});

describe("edits", () => {
  const base = table(
    ["a", "b"],
    [
      ["1", "2"],
      ["3", "4"],
    ],
  );

  it.each([
    [
      "insert row after",
      insertRow(base, 0, true),
      ["a", "b"],
      [
        ["1", "2"],
        ["", ""],
        ["3", "4"],
      ],
    ],
    [
      "insert row before",
      insertRow(base, 0, false),
      ["a", "b"],
      [
        ["", ""],
        ["1", "2"],
        ["3", "4"],
      ],
    ],
    [
      "add column",
      addColumn(base, en),
      ["a", "b", "Column 3"],
      [
        ["1", "2", ""],
        ["3", "4", ""],
      ],
    ],
    [
      "insert column before",
      insertColumn(base, 1, false, en),
      ["a", "Column 3", "b"],
      [
        ["1", "", "2"],
        ["3", "", "4"],
      ],
    ],
    [
      "duplicate rows",
      duplicateRows(base, [1, 0]),
      ["a", "b"],
      [
        ["1", "2"],
        ["1", "2"],
        ["3", "4"],
        ["3", "4"],
      ],
    ],
    [
      "duplicate column",
      duplicateColumns(base, [0], "copy"),
      ["a", "a copy", "b"],
      [
        ["1", "1", "2"],
        ["3", "3", "4"],
      ],
    ],
    ["delete a row", deleteRows(base, [0]), ["a", "b"], [["3", "4"]]],
    ["delete every row", deleteRows(base, [0, 1]), ["a", "b"], [["", ""]]],
    ["delete every column", deleteColumns(base, [1, 0], en), ["Column 1"], [[""], [""]]],
  ] as const)("%s", (_, doc, headers, rows) => {
    expect({ headers: doc.headers, rows: doc.rows }).toEqual({ headers, rows });
    expect(doc.dirty).toBe(true);
    expect(doc.columnWidths).toHaveLength(headers.length);
    expect(undo(doc)).toMatchObject({ headers: base.headers, rows: base.rows });
  });

  it("names the copy of an empty header with a space and the suffix", () => {
    const doc = duplicateColumns(table([""], [["x"]]), [0], "copy");
    expect(doc.headers).toEqual(["", " copy"]);
    expect(doc.rows).toEqual([["x", "x"]]);
  });

  it("does nothing, and records nothing, when there is nothing to change", () => {
    expect(deleteRows(base, [])).toBe(base);
    expect(duplicateColumns(base, [7], "copy")).toBe(base);
    expect(setCells(base, [{ row: 0, column: 0, value: "1" }])).toBe(base);
    expect(updateCell(base, 0, 1, "2")).toBe(base);
  });

  it("changes only the edited row and never the previous version", () => {
    const edited = updateCell(base, 1, 0, "x");
    expect(edited.rows[1]).toEqual(["x", "4"]);
    expect(base.rows[1]).toEqual(["3", "4"]);
    expect(edited.rows[0]).toBe(base.rows[0]);
  });
});

describe("file identity", () => {
  it.each([
    ["/home/u/a.csv", "a.csv"],
    ["C:\\data\\b.csv", "b.csv"],
    ["c.csv", "c.csv"],
  ])("the name of %s is %s", (path, expected) => {
    expect(lastPathComponent(path)).toBe(expected);
  });

  it("saving binds the table to the written path and clears the modified flag", () => {
    const doc = markSaved(newTable(table(["a"], [["1"]]), en), "/x/new.csv", "utf-8-bom");
    expect(doc).toMatchObject({
      path: "/x/new.csv",
      fileName: "new.csv",
      dirty: false,
      encoding: "utf-8-bom",
    });
  });

  it("an untitled empty table follows the language; any other keeps its headers", () => {
    expect(followLanguage(createTableDocument(en), fr).headers).toEqual(["Colonne 1"]);
    const typed = updateCell(createTableDocument(en), 0, 0, "x");
    expect(followLanguage(typed, fr)).toBe(typed);
    const saved = markSaved(createTableDocument(en), "/a.csv", "utf-8");
    expect(followLanguage(saved, fr)).toBe(saved);
  });

  it("New gives a modified untitled table with one default column", () => {
    const doc = newTable(table(["a", "b"], [["1", "2"]]), fr);
    expect(doc).toMatchObject({
      headers: ["Colonne 1"],
      rows: [[""]],
      dirty: true,
      path: null,
      fileName: "Veloran_table.csv",
    });
  });
});
