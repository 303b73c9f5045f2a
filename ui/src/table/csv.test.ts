import { describe, expect, it } from "vitest";
import {
  DEFAULT_IMPORT_OPTIONS,
  parseCsv,
  writeCsv,
  type ImportOptions,
  type Separator,
} from "./csv";

const name = (index: number) => `Column ${index}`;
const withOptions = (patch: Partial<ImportOptions>): ImportOptions => ({
  ...DEFAULT_IMPORT_OPTIONS,
  ...patch,
});

describe("parseCsv", () => {
  it.each([
    ["two lines ended by line feeds", "a;b\n1;2\n", {}, ["a", "b"], [["1", "2"]]],
    [
      "an empty line in the middle",
      "a;b\n1;2\n\n3;4",
      {},
      ["a", "b"],
      [
        ["1", "2"],
        ["", ""],
        ["3", "4"],
      ],
    ],
    ["an empty file", "", {}, ["Column 1"], [[""]]],
    ["a header line alone", "a;b\r\n", {}, ["a", "b"], [["", ""]]],
    [
      'x"y" taking separators as text',
      'x"y;z"w;v\n',
      { firstRowHeader: false },
      name2(),
      [["xy;zw", "v"]],
    ],
    [
      "a doubled quote inside quotes",
      '"say ""hi""";b\n',
      { firstRowHeader: false },
      name2(),
      [['say "hi"', "b"]],
    ],
    [
      "line ends inside quotes",
      '"l1\r\nl2";b',
      { firstRowHeader: false },
      name2(),
      [["l1\r\nl2", "b"]],
    ],
    [
      "no header row",
      "a;b\n1;2",
      { firstRowHeader: false },
      name2(),
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    ["an unterminated quote", 'a;"b\nc;d', { firstRowHeader: false }, name2(), [["a", "b\nc;d"]]],
    [
      "carriage returns alone",
      "a;b\r1;2\r3;4",
      {},
      ["a", "b"],
      [
        ["1", "2"],
        ["3", "4"],
      ],
    ],
    ["a byte-order mark", "\uFEFFa;b\n1;2", {}, ["a", "b"], [["1", "2"]]],
    [
      "rows of unequal length",
      "a\n1;2;3\n4",
      {},
      ["a", "", ""],
      [
        ["1", "2", "3"],
        ["4", "", ""],
      ],
    ],
    ["spaces kept", " a ; b \n 1 ;2", {}, [" a ", " b "], [[" 1 ", "2"]]],
    [
      "apostrophe delimiter",
      "'a,b',c\n'it''s',d",
      { separator: ",", quote: "'" },
      ["a,b", "c"],
      [["it's", "d"]],
    ],
    [
      "double quotes are text with the apostrophe",
      '"a",b',
      { separator: ",", quote: "'", firstRowHeader: false },
      name2(),
      [['"a"', "b"]],
    ],
    ["tabs", "a\tb\n1\t2", { separator: "\t" }, ["a", "b"], [["1", "2"]]],
    ["vertical bars", "a|b\n1|2", { separator: "|" }, ["a", "b"], [["1", "2"]]],
    ["a last line of empty fields without line end", "a;b\n1;2\n;", {}, ["a", "b"], [["1", "2"]]],
    [
      "a line of empty fields before the end",
      "a;b\n;\n1;2\n",
      {},
      ["a", "b"],
      [
        ["", ""],
        ["1", "2"],
      ],
    ],
  ] as const)("%s", (_, text, options, headers, rows) => {
    expect(parseCsv(text, withOptions(options), name)).toEqual({ headers, rows });
  });

  function name2() {
    return ["Column 1", "Column 2"];
  }
});

describe("writeCsv", () => {
  it.each([
    ["plain fields joined by CRLF", ["a", "b"], [["1", "2"]], ";", "a;b\r\n1;2"],
    ["the separator quoted", ["a"], [["x;y"]], ";", 'a\r\n"x;y"'],
    ["another separator not quoted", ["a"], [["x;y"]], ",", "a\r\nx;y"],
    ["a double quote doubled", ["a"], [['say "hi"']], ";", 'a\r\n"say ""hi"""'],
    ["line ends quoted", ["a", "b"], [["l1\nl2", "r\r"]], ";", 'a;b\r\n"l1\nl2";"r\r"'],
    ["only spaces as is", ["a"], [["   "]], ";", "a\r\n   "],
    ["an apostrophe as is", ["a"], [["it's"]], ",", "a\r\nit's"],
    ["missing cells as empty texts", ["a", "b", "c"], [["1"]], "|", "a|b|c\r\n1||"],
    ["tabs", ["a", "b"], [["x\ty", "z"]], "\t", 'a\tb\r\n"x\ty"\tz'],
  ] as const)("%s", (_, headers, rows, separator, expected) => {
    expect(writtenText(headers, rows, separator)).toBe(expected);
  });

  it.each([
    ["two-byte letters", "Sérotine ÿ"],
    ["three-byte characters", "€ – ≈ \uFFFF"],
    ["a surrogate pair", "😀 x"],
    ["lone surrogates replaced", "a\uD800b\uDC00c\uD83D"],
    ["a quoted field with non-ASCII text", 'é "€";😀'],
  ])("gives the same bytes as the page's UTF-8 encoder for %s", (_, cell) => {
    expect(writeCsv(["h"], [[cell]], ";")).toEqual(
      new TextEncoder().encode(
        `h\r\n${needsQuoting(cell) ? `"${cell.replaceAll('"', '""')}"` : cell}`,
      ),
    );
  });

  function needsQuoting(cell: string) {
    return /[;"\r\n]/.test(cell);
  }
});

function writtenText(
  headers: readonly string[],
  rows: readonly (readonly string[])[],
  separator: Separator,
): string {
  return new TextDecoder("utf-8", { fatal: true }).decode(writeCsv(headers, rows, separator));
}

describe("writing then parsing", () => {
  // Fixed-seed generator: a failing table is reproducible from its seed.
  function generator(seed: number) {
    let state = seed;
    return (n: number) => {
      state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
      return state % n;
    };
  }
  const alphabet = ["a", "é", ";", ",", "\t", "|", '"', "'", "\r", "\n", " ", "€", "😀", "x"];

  it.each(Array.from({ length: 200 }, (_, seed) => seed))(
    "gives the same table (seed %i)",
    (seed) => {
      const random = generator(seed + 1);
      const text = () =>
        Array.from({ length: random(5) }, () => alphabet[random(alphabet.length)]).join("");
      const width = 1 + random(4);
      const headers = Array.from({ length: width }, text);
      const rows = Array.from({ length: 1 + random(5) }, () => Array.from({ length: width }, text));
      // A last line of empty fields cannot be told from a final line end: the format's one limit.
      rows[rows.length - 1][0] = `k${rows[rows.length - 1][0]}`;
      const separator = ([";", ",", "\t", "|"] as const)[random(4)];
      const options = withOptions({ separator });
      expect(parseCsv(writtenText(headers, rows, separator), options, name)).toEqual({
        headers,
        rows,
      });
    },
  );
});
