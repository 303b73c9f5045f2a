import { describe, expect, it } from "vitest";
import type { AudioNode } from "../document/document-commands";
import {
  matchResult,
  nextMatchedRow,
  rowRecording,
  tableTexts,
  type WavMatch,
} from "./recording-matching";

const node = (name: string): AudioNode => ({
  name,
  path: `/season/${name}`,
  kind: "file",
  children: [],
});
const found = (...values: string[]): WavMatch[] =>
  values.map((value) => ({ value, node: node(value) }));

describe("tableTexts", () => {
  it("sends each distinct trimmed text once, leaves out blanks, and keeps each column's", () => {
    const rows = [[" a.wav ", "Noctule", ""], ["a.wav", "  ", "b.wav"], ["Noctule"]];
    const texts = tableTexts(rows);
    expect(texts.all).toEqual(["a.wav", "Noctule", "b.wav"]);
    expect(texts.byColumn.map((column) => [...column])).toEqual([
      ["a.wav", "Noctule"],
      ["Noctule"],
      ["b.wav"],
    ]);
  });
});

describe("the file-name column", () => {
  it.each([
    [
      "two of three recordings found gives partial",
      [["a.wav"], ["b.wav"], ["c.wav"]],
      found("a.wav", "b.wav"),
      { matchingColumn: 0, status: "partial" },
    ],
    [
      "every distinct text found gives complete, repeats counting once",
      [
        ["x", "a.wav"],
        ["y", "a.wav"],
        ["z", " b.wav"],
      ],
      found("a.wav", "b.wav"),
      { matchingColumn: 1, status: "complete" },
    ],
    [
      "equal counts: the first column wins",
      [["a.wav", "b.wav"]],
      found("a.wav", "b.wav"),
      { matchingColumn: 0, status: "complete" },
    ],
    [
      "a species column only wins with more matched texts",
      [
        ["Noctule", "n1.wav"],
        ["Pipistrelle", "n2.wav"],
        ["Noctule", "n3"],
      ],
      found("Noctule", "n1.wav", "n2.wav"),
      { matchingColumn: 1, status: "partial" },
    ],
    ["no match at all gives missing", [["a.wav"]], [], { matchingColumn: null, status: "missing" }],
    [
      "a short row still lets a longer one's column win",
      [["a"], ["b", "c.wav"]],
      found("c.wav"),
      { matchingColumn: 1, status: "complete" },
    ],
  ])("%s", (_, rows, matches, expected) => {
    expect(matchResult(rows, matches)).toMatchObject(expected);
  });

  it("keys the matches by the trimmed value, a later answer replacing an earlier one", () => {
    const result = matchResult(
      [["a.wav"]],
      [
        { value: " a.wav", node: node("first") },
        { value: "a.wav", node: node("second") },
      ],
    );
    expect(result.fileMatches.get("a.wav")?.name).toBe("second");
  });
});

describe("the review walk", () => {
  // Data rows 0..5; rows 1 and 4 name no recording; the display is filtered and sorted.
  const rows = [["r0.wav"], ["none"], ["r2.wav"], [" r3.wav "], ["none"], ["r5.wav"]];
  const result = matchResult(rows, found("r0.wav", "r2.wav", "r3.wav", "r5.wav"));
  const order = [5, 4, 1, 3, 0];
  const has = (row: number) => rowRecording(rows[row], result, [0]) !== null;

  it.each([
    ["forward skips unmatched rows", 5, 1, 3],
    ["forward from the last matched row", 3, 1, 0],
    ["backward skips unmatched rows", 3, -1, 5],
    ["nothing after the end", 0, 1, null],
    ["nothing before the start", 5, -1, null],
    ["a row outside the display starts at the first displayed row", 2, 1, 5],
    ["a row outside the display starts backward at the last displayed row", 2, -1, 0],
  ] as const)("%s", (_, from, step, expected) => {
    expect(nextMatchedRow(order, from, step, has)).toBe(expected);
  });

  it("prefers the file-name column, then any matching cell among the shown columns", () => {
    const twoColumns = [
      ["b.wav", "a.wav"],
      ["", "c.wav"],
      ["b.wav", ""],
    ];
    const twoResult = matchResult(twoColumns, found("a.wav", "b.wav"));
    expect(twoResult.matchingColumn).toBe(0);
    expect(rowRecording(twoColumns[0], twoResult, [0, 1])?.node.name).toBe("b.wav");
    expect(rowRecording(twoColumns[0], twoResult, [1])?.node.name).toBe("a.wav");
    expect(rowRecording(twoColumns[1], twoResult, [0, 1])).toBeNull();
  });
});
