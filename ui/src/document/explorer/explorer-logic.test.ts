import { isDeepStrictEqual } from "node:util";
import { describe, expect, it } from "vitest";
import type { AudioNode } from "../document-commands";
import { allDirectoryPaths, ancestorPaths, buildRows } from "./explorer-rows";
import { directory, file, NIGHT, rowLines, rowList } from "./explorer-test-support";
import {
  filterTree,
  foldName,
  refilterTree,
  searchQuery,
  type FilteredTree,
} from "./search-filter";
import { SearchIndex } from "./search-index";
import { draggedWidth, parseStoredWidth } from "./sidebar-width";
import { treeKeyAction } from "./tree-keys";
import { rowWindow, scrollToReveal } from "./virtual-window";

const ALL_OPEN = allDirectoryPaths(NIGHT);

function rowRange(first: number, last: number): number[] {
  return Array.from({ length: last - first }, (_, offset) => first + offset);
}

describe("search filter", () => {
  it.each([
    // The letters BAT find bat_001.wav and BAT_top.WAV; site-b has no match and goes.
    ["BAT", ["0 +night", "1 +site-a", "2 bat_001.wav", "1 BAT_top.WAV"]],
    // Trimmed; a directory's own name never matches, only files do.
    ["  site  ", []],
    ["zzz", []],
    // "É" folds to "é" under French rules, in the query and in the names alike.
    ["ÉCHO", ["0 +night", "1 +site-a", "2 Écho_02.wav"]],
    ["noise", ["0 +night", "1 +site-b", "2 +deep", "3 noise.wav"]],
  ])("%j keeps %j", (text, expected) => {
    const shown = filterTree(NIGHT, searchQuery(text));
    expect(rowLines(buildRows(shown, new Set(), true))).toEqual(expected);
  });

  it("uses the tree itself for an empty query and keeps untouched directories as they are", () => {
    expect(filterTree(NIGHT, searchQuery("   "))).toBe(NIGHT);
    const shown = filterTree(NIGHT, searchQuery(".wav"));
    // Every file matches ".wav" once folded, so nothing needs copying.
    expect(shown).toBe(NIGHT);
    const bat = filterTree(NIGHT, "bat");
    expect(bat?.children[0].children).toHaveLength(1);
    expect(NIGHT.children[0].children).toHaveLength(2);
  });
});

describe("rows", () => {
  it.each([
    [
      "every directory open",
      ALL_OPEN,
      [
        "0 +night",
        "1 +site-a",
        "2 bat_001.wav",
        "2 Écho_02.wav",
        "1 +site-b",
        "2 +deep",
        "3 noise.wav",
        "1 BAT_top.WAV",
        "1 wind.wav",
      ],
    ],
    [
      "site-b closed: deep is open in the set but not shown",
      new Set(["/night", "/night/site-a", "/night/site-b/deep"]),
      [
        "0 +night",
        "1 +site-a",
        "2 bat_001.wav",
        "2 Écho_02.wav",
        "1 -site-b",
        "1 BAT_top.WAV",
        "1 wind.wav",
      ],
    ],
    ["root closed", new Set<string>(), ["0 -night"]],
  ])("%s", (_name, expanded, expected) => {
    expect(rowLines(buildRows(NIGHT, expanded, false))).toEqual(expected);
  });

  it("gives each row its place among its siblings", () => {
    const rows = rowList(buildRows(NIGHT, ALL_OPEN, false));
    expect(rows.map((row) => `${row.position}/${row.siblingCount}`)).toEqual([
      "1/1",
      "1/4",
      "1/2",
      "2/2",
      "2/4",
      "1/1",
      "1/1",
      "3/4",
      "4/4",
    ]);
  });

  it.each([
    ["every directory open", ALL_OPEN],
    ["site-a closed", new Set(["/night", "/night/site-b", "/night/site-b/deep"])],
    ["only the root open", new Set(["/night"])],
  ])("finds each row's parent and each shown path's row, %s", (_name, expanded) => {
    const rows = buildRows(NIGHT, expanded, false);
    const lines = rowList(rows);
    lines.forEach((row, index) => {
      expect(rows.indexOf(row.node.path)).toBe(index);
      const parent = rows.parentOf(index);
      let above = index - 1;
      while (above >= 0 && lines[above].depth >= row.depth) above -= 1;
      expect(parent).toBe(above < 0 ? null : above);
    });
  });

  it("finds no row for a path hidden in a closed directory, outside the tree or a name's prefix", () => {
    const rows = buildRows(NIGHT, new Set(["/night", "/night/site-b"]), false);
    expect(rows.indexOf("/night/site-a/bat_001.wav")).toBe(-1);
    expect(rows.indexOf("/elsewhere/wind.wav")).toBe(-1);
    const near = directory("/n", [
      directory("/n/a", [file("/n/a/x.wav")]),
      directory("/n/ab", [file("/n/ab/y.wav")]),
    ]);
    const nearRows = buildRows(near, allDirectoryPaths(near), false);
    expect(nearRows.indexOf("/n/ab/y.wav")).toBe(4);
    expect(nearRows.indexOf("/n/a/y.wav")).toBe(-1);
  });

  it("finds the directories above a file", () => {
    expect(ancestorPaths(NIGHT, "/night/site-b/deep/noise.wav")).toEqual([
      "/night",
      "/night/site-b",
      "/night/site-b/deep",
    ]);
    expect(ancestorPaths(NIGHT, "/elsewhere/noise.wav")).toBeNull();
    // A directory's path is not a file of the tree.
    expect(ancestorPaths(NIGHT, "/night/site-a")).toBeNull();
  });
});

describe("virtual window", () => {
  it.each([
    // rows, scroll, height → first, last
    [1000, 0, 260, 0, 26], // 10 visible + 16 extra, none above the top
    [1000, 26 * 100, 260, 92, 118],
    [1000, 26 * 100 + 13, 260, 92, 118], // part of a row scrolled counts as that row
    [1000, 26 * 995, 260, 987, 1000], // cut at the end
    [5, 0, 260, 0, 5],
    [0, 0, 260, 0, 0],
    [1000, 0, 0, 0, 16], // height not yet measured
    [1000, 26 * 100, 261, 92, 119], // a partial row at the bottom is visible too
  ])("%i rows at %i px in %i px: %i to %i", (rows, scroll, height, first, last) => {
    expect(rowWindow(rows, scroll, height)).toMatchObject({
      first,
      last,
      totalHeightPx: rows * 26,
    });
  });

  it.each([0, 261, 1000])(
    "gives the rows built in a %i px panel elements of their own",
    (height) => {
      for (let scroll = 0; scroll < 26 * 300; scroll += 13) {
        const { first, last, slotCount } = rowWindow(1000, scroll, height);
        const slots = new Set(rowRange(first, last).map((index) => index % slotCount));
        expect(slots.size).toBe(last - first);
      }
    },
  );

  it.each([
    // index, scroll, height → new scroll
    [5, 0, 260, 0], // already whole
    [9, 0, 260, 0], // the last whole row
    [10, 0, 260, 26], // just below: one row down
    [50, 0, 260, 26 * 51 - 260],
    [3, 26 * 10, 260, 26 * 3], // above: its top at the top
    [0, 100, 260, 0],
  ])("row %i from %i px in %i px scrolls to %i", (index, scroll, height, expected) => {
    expect(scrollToReveal(index, scroll, height)).toBe(expected);
  });
});

describe("panel width", () => {
  it.each([
    [null, 260],
    ["", 260],
    ["300", 300],
    ["100", 260],
    ["900", 520],
    ["wide", 260],
    ["NaN", 260],
    ["Infinity", 260],
    ["412.5", 412.5],
  ])("stored %j starts at %d", (stored, expected) => {
    expect(parseStoredWidth(stored)).toBe(expected);
  });

  it.each([
    [300, 100, 150, 350],
    [300, 100, 20, 260],
    [500, 100, 400, 520],
  ])("a drag from width %d at x %d to x %d gives %d", (startWidth, startX, x, expected) => {
    expect(draggedWidth({ startWidth, startX }, x)).toBe(expected);
  });
});

describe("tree keys", () => {
  const rows = buildRows(NIGHT, new Set(["/night", "/night/site-a"]), false);
  // 0 night, 1 site-a, 2 bat_001, 3 Écho_02, 4 site-b (closed), 5 BAT_top, 6 wind
  it.each([
    ["ArrowDown", 0, { type: "focus", index: 1 }],
    ["ArrowDown", 6, null],
    ["ArrowUp", 0, null],
    ["ArrowUp", 3, { type: "focus", index: 2 }],
    ["Home", 4, { type: "focus", index: 0 }],
    ["Home", 0, null],
    ["End", 1, { type: "focus", index: 6 }],
    ["End", 6, null],
    ["ArrowRight", 4, { type: "set-expanded", path: "/night/site-b", expanded: true }],
    ["ArrowRight", 1, { type: "focus", index: 2 }],
    ["ArrowRight", 2, null],
    ["ArrowLeft", 1, { type: "set-expanded", path: "/night/site-a", expanded: false }],
    ["ArrowLeft", 3, { type: "focus", index: 1 }],
    ["ArrowLeft", 4, { type: "focus", index: 0 }],
    ["ArrowLeft", 6, { type: "focus", index: 0 }],
    ["Enter", 2, { type: "open", node: NIGHT.children[0].children[0] }],
    ["Enter", 4, { type: "set-expanded", path: "/night/site-b", expanded: true }],
    ["ArrowDown", -1, { type: "focus", index: 0 }],
    ["End", -1, { type: "focus", index: 6 }],
    ["Enter", -1, null],
    ["a", 2, null],
  ])("%s on row %i", (key, focused, expected) => {
    expect(treeKeyAction(rows, focused, key, true)).toEqual(expected);
  });

  it("only moves while a search holds every directory open", () => {
    const searched = buildRows(filterTree(NIGHT, "o"), new Set(), true);
    expect(treeKeyAction(searched, 0, "ArrowLeft", false)).toBeNull();
    expect(treeKeyAction(searched, 0, "Enter", false)).toBeNull();
    expect(treeKeyAction(searched, 0, "ArrowRight", false)).toEqual({ type: "focus", index: 1 });
    expect(treeKeyAction(searched, 1, "ArrowLeft", false)).toEqual({ type: "focus", index: 0 });
  });

  it("does nothing on an empty list, and Right on an empty open directory stays", () => {
    expect(treeKeyAction(buildRows(null, new Set(), false), -1, "ArrowDown", true)).toBeNull();
    const lone = buildRows(directory("/empty", []), new Set(["/empty"]), false);
    expect(treeKeyAction(lone, 0, "ArrowRight", true)).toBeNull();
  });
});

describe("narrowing search", () => {
  it.each([
    [["b", "ba", "bat"]],
    [["bat", "wind", "z"]],
    [["z", "zz", "o"]],
    [["", "o", "no"]],
    [["w", "wi", "w", "", "w", "wa"]],
    [["b", "ba", "bat", "ba", "b", "bo", "b"]],
    [["no", "o", "no", "noi", "z", "no"]],
  ])("%j gives what a fresh search gives at each step", (queries) => {
    let earlier: FilteredTree | null = null;
    for (const query of queries) {
      earlier = refilterTree(earlier, NIGHT, query);
      expect(earlier.shown).toEqual(filterTree(NIGHT, query));
    }
  });

  it("drops empty directories and keeps untouched ones as the same objects", () => {
    const empty = directory("/night/empty", [directory("/night/empty/none", [])]);
    const tree = directory("/night", [...NIGHT.children, empty]);
    let earlier: FilteredTree | null = null;
    for (const query of ["a", "wav", "o", ""]) {
      earlier = refilterTree(earlier, tree, query);
      expect(earlier.shown).toEqual(filterTree(tree, query));
    }
    const siteA = refilterTree(earlier, tree, ".wav").shown?.children[0];
    expect(siteA).toBe(NIGHT.children[0]);
  });

  it("folds names exactly as French lower-casing does", () => {
    for (const name of ["Écho_ÀÇÉÈÊËÎÏÔÙÛÜŸŒÆ.WAV", "BAT_top.WAV", "İstanbul.wav"]) {
      expect(foldName(name)).toBe(name.toLocaleLowerCase("fr-FR"));
    }
  });
});

describe("search index built in slices", () => {
  // 40 folders of 50 files with nested folders between them: larger than one slice's steps.
  const big = directory(
    "/big",
    Array.from({ length: 40 }, (_, d) =>
      directory(`/big/d${d}`, [
        ...Array.from({ length: 50 }, (_, f) => file(`/big/d${d}/Pass_${d}_${f}.wav`)),
        directory(`/big/d${d}/inner`, [file(`/big/d${d}/inner/deep_${d}.wav`)]),
      ]),
    ),
  );

  it("stops when its time is up, resumes where it stopped, and matches as one built at once", () => {
    const sliced = new SearchIndex(big);
    let slices = 1;
    while (!sliced.prepare(() => false)) slices += 1;
    expect(slices).toBeGreaterThan(1);
    expect(sliced.ready).toBe(true);
    const whole = new SearchIndex(big);
    for (const query of ["pass_3_", "deep", "inner", "_7"]) {
      const matches = sliced.matching(query, null);
      expect(matches).toEqual(whole.matching(query, null));
      expect(sliced.shownTree(matches)).toEqual(filterTree(big, query));
    }
  });

  it("a search before the slices end finishes the layout itself", () => {
    const index = new SearchIndex(big);
    index.prepare(() => false);
    expect(index.ready).toBe(false);
    expect(index.shownTree(index.matching("deep_39", null))).toEqual(filterTree(big, "deep_39"));
    expect(index.ready).toBe(true);
  });
});

describe("search index", () => {
  // Directories of files only, of files and directories mixed, empty ones at several depths.
  const mixed = directory("/m", [
    directory("/m/a", [file("/m/a/x1.wav"), file("/m/a/x2.wav"), file("/m/a/y1.wav")]),
    directory("/m/b", [
      file("/m/b/z.wav"),
      directory("/m/b/c", [file("/m/b/c/x3.wav")]),
      directory("/m/b/empty", []),
      file("/m/b/w.wav"),
    ]),
    directory("/m/d", [directory("/m/d/e", [])]),
    file("/m/x4.wav"),
  ]);
  const originals = new Map<string, AudioNode>();
  const remember = (node: AudioNode) => {
    originals.set(node.path, node);
    node.children.forEach(remember);
  };
  remember(mixed);

  /** A shown directory is the tree's own object exactly when nothing below it changed. */
  function expectSharedWhenUntouched(node: AudioNode) {
    const original = originals.get(node.path);
    expect(node === original).toBe(isDeepStrictEqual(node, original));
    node.children.forEach(expectSharedWhenUntouched);
  }

  it.each(["x", "wav", "y", "z", "1", "x3", ".wav", "nothing"])(
    "%j shows what the plain walk shows, sharing untouched directories",
    (query) => {
      const index = new SearchIndex(mixed);
      const shown = index.shownTree(index.matching(query, null));
      expect(shown).toEqual(filterTree(mixed, query));
      if (shown !== null) expectSharedWhenUntouched(shown);
      // Rows measured with the index's spans are the rows measured directory by directory.
      const fast = buildRows(shown, new Set(), true, (node) => index.openSpan(node));
      const plain = buildRows(shown, new Set(), true);
      expect(fast.count).toBe(plain.count);
      expect(rowList(fast)).toEqual(rowList(plain));
      for (const row of rowList(plain)) {
        expect(fast.indexOf(row.node.path)).toBe(plain.indexOf(row.node.path));
      }
    },
  );

  it("gives the same matches narrowing a few candidates or scanning every name", () => {
    const index = new SearchIndex(mixed);
    for (const [wider, query] of [
      ["x", "x3"],
      [".wav", "x"],
      ["1", "x1"],
      ["z", "z.wav"],
    ]) {
      const among = index.matching(wider, null);
      expect(index.matching(query, among)).toEqual(index.matching(query, null));
      expect(index.matching(query, among.slice(0, 1))).toEqual(
        index.matching(query, null).filter((place) => among.slice(0, 1).includes(place)),
      );
    }
  });

  it("finds a query at the start and end of names and never across two names", () => {
    const index = new SearchIndex(mixed);
    const names = (query: string) =>
      rowList(buildRows(index.shownTree(index.matching(query, null)), new Set(), true))
        .filter((row) => row.node.kind === "file")
        .map((row) => row.node.name);
    expect(names("x1")).toEqual(["x1.wav"]);
    expect(names("wav")).toHaveLength(7);
    // "x2.wav" is followed by "y1.wav": the end of one name and the start of the next.
    expect(names("wavy")).toEqual([]);
    expect(names("v\u0000")).toEqual([]);
  });
});
