// Linking table rows to recordings: the texts sent to the core's lookup, the column that names the
// recordings, how complete the match is, and the walk from row to matched row in display order.
// Pure values; asking the core and opening files belong to the matcher and the windows.

import type { AudioNode } from "../document/document-commands";
import type { Row } from "./table-document";

export type MatchingStatus = "idle" | "complete" | "partial" | "missing";

/** One answer of the lookup: the requested text and the recording it names. */
export interface WavMatch {
  readonly value: string;
  readonly node: AudioNode;
}

/** Trimmed cell text to the recording it names. */
export type FileMatches = ReadonlyMap<string, AudioNode>;

export interface MatchResult {
  readonly fileMatches: FileMatches;
  readonly matchingColumn: number | null;
  readonly status: MatchingStatus;
}

export const NO_MATCHES: MatchResult = {
  fileMatches: new Map(),
  matchingColumn: null,
  status: "idle",
};

export const MISSING: MatchResult = { ...NO_MATCHES, status: "missing" };

/** The rows' distinct trimmed, non-empty cell texts: all of them, and each column's. */
export interface TableTexts {
  /** In order of first appearance, row by row. */
  readonly all: readonly string[];
  readonly byColumn: readonly ReadonlySet<string>[];
}

/**
 * Gathered in one pass over the cells, since both the lookup and the file-name column need them
 * and a season's table has hundreds of thousands of cells.
 */
export function tableTexts(rows: readonly Row[]): TableTexts {
  const all = new Set<string>();
  const byColumn: Set<string>[] = [];
  for (const row of rows) {
    for (let column = 0; column < row.length; column += 1) {
      const trimmed = row[column].trim();
      if (trimmed === "") continue;
      all.add(trimmed);
      (byColumn[column] ??= new Set()).add(trimmed);
    }
  }
  const width = rows.reduce((longest, row) => Math.max(longest, row.length), 0);
  for (let column = 0; column < width; column += 1) byColumn[column] ??= new Set();
  return { all: [...all], byColumn };
}

/**
 * The lookup's answers applied to the rows: the column matching the most distinct texts wins
 * (the first on a tie, never one with no match), complete when it matched all of its texts.
 */
export function matchResult(
  rows: readonly Row[],
  matches: readonly WavMatch[],
  texts: TableTexts = tableTexts(rows),
): MatchResult {
  const fileMatches = new Map<string, AudioNode>();
  for (const match of matches) fileMatches.set(match.value.trim(), match.node);
  let best: { column: number; count: number; total: number } | null = null;
  for (let column = 0; column < texts.byColumn.length; column += 1) {
    const columnTexts = texts.byColumn[column];
    let count = 0;
    for (const text of columnTexts) if (fileMatches.has(text)) count += 1;
    if (count > 0 && (best === null || count > best.count)) {
      best = { column, count, total: columnTexts.size };
    }
  }
  if (best === null) return { fileMatches, matchingColumn: null, status: "missing" };
  return {
    fileMatches,
    matchingColumn: best.column,
    status: best.count === best.total ? "complete" : "partial",
  };
}

/** The recording a cell names, through the trimmed text. */
export function cellRecording(matches: FileMatches, text: string | undefined): AudioNode | null {
  if (text === undefined || matches.size === 0) return null;
  return matches.get(text.trim()) ?? null;
}

/**
 * The recording a row stands for: its cell in the file-name column, or else its first cell,
 * among the given columns, that names one.
 */
export function rowRecording(
  row: Row | undefined,
  result: MatchResult,
  columns: readonly number[],
): { column: number; node: AudioNode } | null {
  if (row === undefined) return null;
  const { matchingColumn, fileMatches } = result;
  const preferred =
    matchingColumn !== null && columns.includes(matchingColumn)
      ? [matchingColumn, ...columns]
      : columns;
  for (const column of preferred) {
    const node = cellRecording(fileMatches, row[column]);
    if (node !== null) return { column, node };
  }
  return null;
}

/**
 * The next (step 1) or previous (step −1) displayed row after `from` that has a recording. A row
 * that is not displayed starts the walk from before the first displayed row, or after the last.
 */
export function nextMatchedRow(
  order: readonly number[],
  from: number,
  step: 1 | -1,
  hasRecording: (row: number) => boolean,
): number | null {
  const position = order.indexOf(from);
  let i = position >= 0 ? position + step : step > 0 ? 0 : order.length - 1;
  for (; i >= 0 && i < order.length; i += step) {
    if (hasRecording(order[i])) return order[i];
  }
  return null;
}
