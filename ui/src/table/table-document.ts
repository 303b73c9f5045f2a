// The analysis table's document: headers, rectangular rows, the file it belongs to, the modified
// flag and a bounded undo stack. Every operation returns a new document; rows are shared between
// versions and copied only where they change. Selection, hidden columns and prompts live elsewhere.

import { defaultHeaders, type DefaultColumnName, type ParsedTable, type Separator } from "./csv";
import type { SaveEncoding } from "./text-encoding";

export const DEFAULT_FILE_NAME = "Veloran_table.csv";
export const DEFAULT_COLUMN_WIDTH = 160;
export const MIN_COLUMN_WIDTH = 72;
export const UNDO_LIMIT = 25;

export type Row = readonly string[];

export interface TableSnapshot {
  readonly headers: readonly string[];
  readonly rows: readonly Row[];
}

export interface TableDocument extends TableSnapshot {
  readonly path: string | null;
  readonly fileName: string;
  readonly dirty: boolean;
  readonly separator: Separator;
  /** The encoding the next save writes in, from the file last read or written. */
  readonly encoding: SaveEncoding;
  readonly columnWidths: readonly number[];
  readonly undoStack: readonly TableSnapshot[];
}

export interface SourceFile {
  readonly path: string;
  readonly name: string;
}

function emptyRow(width: number): Row {
  return new Array<string>(width).fill("");
}

function defaultWidths(count: number): number[] {
  return new Array<number>(count).fill(DEFAULT_COLUMN_WIDTH);
}

export function createTableDocument(defaultName: DefaultColumnName): TableDocument {
  return {
    headers: defaultHeaders(1, defaultName),
    rows: [emptyRow(1)],
    path: null,
    fileName: DEFAULT_FILE_NAME,
    dirty: false,
    separator: ";",
    encoding: "utf-8",
    columnWidths: defaultWidths(1),
    undoStack: [],
  };
}

/** Records the current headers and rows; the oldest snapshot goes once there are 25. */
export function pushUndo(doc: TableDocument): TableDocument {
  const snapshot: TableSnapshot = { headers: doc.headers, rows: doc.rows };
  const kept = doc.undoStack.length >= UNDO_LIMIT ? doc.undoStack.slice(1) : doc.undoStack;
  return { ...doc, undoStack: [...kept, snapshot] };
}

export function canUndo(doc: TableDocument): boolean {
  return doc.undoStack.length > 0;
}

/** Restores the newest snapshot; widths follow by position, new columns get the default. */
export function undo(doc: TableDocument): TableDocument {
  const snapshot = doc.undoStack.at(-1);
  if (snapshot === undefined) return doc;
  return {
    ...doc,
    headers: snapshot.headers,
    rows: snapshot.rows,
    dirty: true,
    columnWidths: snapshot.headers.map((_, i) => doc.columnWidths[i] ?? DEFAULT_COLUMN_WIDTH),
    undoStack: doc.undoStack.slice(0, -1),
  };
}

export function newTable(doc: TableDocument, defaultName: DefaultColumnName): TableDocument {
  return {
    ...pushUndo(doc),
    headers: defaultHeaders(1, defaultName),
    rows: [emptyRow(1)],
    dirty: true,
    path: null,
    fileName: DEFAULT_FILE_NAME,
    separator: ";",
    encoding: "utf-8",
    columnWidths: defaultWidths(1),
  };
}

export function importTable(
  doc: TableDocument,
  table: ParsedTable,
  file: SourceFile,
  separator: Separator,
  encoding: SaveEncoding,
): TableDocument {
  return {
    ...pushUndo(doc),
    headers: table.headers,
    rows: table.rows,
    dirty: false,
    path: file.path,
    fileName: file.name,
    separator,
    encoding,
    columnWidths: defaultWidths(table.headers.length),
  };
}

/** The last component of a path, after its last slash or backslash. */
export function lastPathComponent(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

export function markSaved(doc: TableDocument, path: string, encoding: SaveEncoding): TableDocument {
  return { ...doc, path, fileName: lastPathComponent(path), dirty: false, encoding };
}

export function isUntitledEmpty(doc: TableDocument): boolean {
  return doc.path === null && !doc.dirty && doc.rows.every((row) => row.every((c) => c === ""));
}

/**
 * An untitled empty table follows the interface language: default file name, and its single
 * column named by the current default name.
 */
export function followLanguage(doc: TableDocument, defaultName: DefaultColumnName): TableDocument {
  if (!isUntitledEmpty(doc)) return doc;
  const headers = doc.headers.length === 1 ? defaultHeaders(1, defaultName) : doc.headers;
  if (doc.fileName === DEFAULT_FILE_NAME && headers[0] === doc.headers[0]) return doc;
  return { ...doc, fileName: DEFAULT_FILE_NAME, headers };
}

// Edits. Structural ones take the undo snapshot themselves; cell and header updates rely on the
// snapshot taken when their edit opened.

function changed(doc: TableDocument, patch: Partial<TableDocument>): TableDocument {
  return { ...doc, ...patch, dirty: true };
}

/** The same document marked modified, for a change not yet written into it. */
export function markModified(doc: TableDocument): TableDocument {
  return doc.dirty ? doc : changed(doc, {});
}

export function updateCell(
  doc: TableDocument,
  row: number,
  column: number,
  text: string,
): TableDocument {
  const current = doc.rows[row];
  if (current === undefined || column >= doc.headers.length || current[column] === text) {
    return doc;
  }
  const rows = doc.rows.slice();
  const next = current.slice();
  next[column] = text;
  rows[row] = next;
  return changed(doc, { rows });
}

export function updateHeader(doc: TableDocument, column: number, text: string): TableDocument {
  if (column >= doc.headers.length || doc.headers[column] === text) return doc;
  const headers = doc.headers.slice();
  headers[column] = text;
  return changed(doc, { headers });
}

export interface CellValue {
  readonly row: number;
  readonly column: number;
  readonly value: string;
}

/** Writes many cells as one change (clearing, filling); nothing happens when none differs. */
export function setCells(doc: TableDocument, cells: readonly CellValue[]): TableDocument {
  const effective = cells.filter(
    (cell) => cell.column < doc.headers.length && doc.rows[cell.row]?.[cell.column] !== cell.value,
  );
  if (effective.length === 0) return doc;
  const rows = doc.rows.slice();
  const copied = new Set<number>();
  for (const cell of effective) {
    if (!copied.has(cell.row)) {
      rows[cell.row] = rows[cell.row].slice();
      copied.add(cell.row);
    }
    (rows[cell.row] as string[])[cell.column] = cell.value;
  }
  return changed(pushUndo(doc), { rows });
}

export function addRow(doc: TableDocument): TableDocument {
  return changed(pushUndo(doc), { rows: [...doc.rows, emptyRow(doc.headers.length)] });
}

export function insertRow(doc: TableDocument, index: number, after: boolean): TableDocument {
  const at = Math.min(doc.rows.length, Math.max(0, index + (after ? 1 : 0)));
  const rows = doc.rows.slice();
  rows.splice(at, 0, emptyRow(doc.headers.length));
  return changed(pushUndo(doc), { rows });
}

export function addColumn(doc: TableDocument, defaultName: DefaultColumnName): TableDocument {
  return insertColumnAt(doc, doc.headers.length, defaultName);
}

export function insertColumn(
  doc: TableDocument,
  index: number,
  after: boolean,
  defaultName: DefaultColumnName,
): TableDocument {
  return insertColumnAt(
    doc,
    Math.min(doc.headers.length, Math.max(0, index + (after ? 1 : 0))),
    defaultName,
  );
}

function insertColumnAt(
  doc: TableDocument,
  at: number,
  defaultName: DefaultColumnName,
): TableDocument {
  const spliced = <T>(list: readonly T[], value: T): T[] => {
    const copy = list.slice();
    copy.splice(at, 0, value);
    return copy;
  };
  return changed(pushUndo(doc), {
    headers: spliced(doc.headers, defaultName(doc.headers.length + 1)),
    rows: doc.rows.map((row) => spliced(row, "")),
    columnWidths: spliced(doc.columnWidths, DEFAULT_COLUMN_WIDTH),
  });
}

function ascendingUnique(indices: readonly number[], count: number): number[] {
  return [...new Set(indices)].filter((i) => i >= 0 && i < count).sort((a, b) => a - b);
}

/** Each chosen row is followed by a copy of itself. */
export function duplicateRows(doc: TableDocument, indices: readonly number[]): TableDocument {
  const chosen = new Set(ascendingUnique(indices, doc.rows.length));
  if (chosen.size === 0) return doc;
  const rows = doc.rows.flatMap((row, i) => (chosen.has(i) ? [row, row] : [row]));
  return changed(pushUndo(doc), { rows });
}

export function duplicateColumns(
  doc: TableDocument,
  indices: readonly number[],
  copySuffix: string,
): TableDocument {
  const chosen = new Set(ascendingUnique(indices, doc.headers.length));
  if (chosen.size === 0) return doc;
  const twice = <T>(list: readonly T[], copy: (value: T) => T): T[] =>
    list.flatMap((value, i) => (chosen.has(i) ? [value, copy(value)] : [value]));
  return changed(pushUndo(doc), {
    headers: twice(doc.headers, (header) => `${header} ${copySuffix}`),
    rows: doc.rows.map((row) => twice(row, (cell) => cell)),
    columnWidths: twice(doc.columnWidths, (width) => width),
  });
}

export function deleteRows(doc: TableDocument, indices: readonly number[]): TableDocument {
  const chosen = new Set(ascendingUnique(indices, doc.rows.length));
  if (chosen.size === 0) return doc;
  const rows = doc.rows.filter((_, i) => !chosen.has(i));
  return changed(pushUndo(doc), {
    rows: rows.length > 0 ? rows : [emptyRow(doc.headers.length)],
  });
}

export function deleteColumns(
  doc: TableDocument,
  indices: readonly number[],
  defaultName: DefaultColumnName,
): TableDocument {
  const chosen = new Set(ascendingUnique(indices, doc.headers.length));
  if (chosen.size === 0) return doc;
  const kept = <T>(list: readonly T[]): T[] => list.filter((_, i) => !chosen.has(i));
  const headers = kept(doc.headers);
  if (headers.length === 0) {
    return changed(pushUndo(doc), {
      headers: defaultHeaders(1, defaultName),
      rows: doc.rows.map(() => emptyRow(1)),
      columnWidths: defaultWidths(1),
    });
  }
  return changed(pushUndo(doc), {
    headers,
    rows: doc.rows.map(kept),
    columnWidths: kept(doc.columnWidths),
  });
}

export function resizeColumn(doc: TableDocument, column: number, width: number): TableDocument {
  if (column >= doc.columnWidths.length) return doc;
  const columnWidths = doc.columnWidths.slice();
  columnWidths[column] = Math.max(MIN_COLUMN_WIDTH, Math.round(width));
  return { ...doc, columnWidths };
}
