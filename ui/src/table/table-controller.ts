// The analysis table window's state and commands: the document, the pending import, the prompts,
// the sheet's selection and edits, hidden columns and menus. It talks to the core and the window
// only through what it is given; drawing and key decoding belong to the views.

import { translate, type Language } from "../i18n/translate";
import {
  DEFAULT_IMPORT_OPTIONS,
  writeCsv,
  type DefaultColumnName,
  type ImportOptions,
  type ParsedTable,
} from "./csv";
import {
  fillCells,
  moveCell,
  normalizeRange,
  spanIn,
  visibleColumnsOf,
  type CellRef,
  type Move,
} from "./sheet-geometry";
import { RecordingMatcher, type RecordingLookup } from "./recording-matcher";
import { cellRecording, nextMatchedRow, rowRecording } from "./recording-matching";
import type { AudioNode } from "../document/document-commands";
import * as order from "./row-order";
import type { ColumnFilters, SortDirection, SortEntry } from "./row-order";
import { RowOrderCache } from "./row-order-cache";
import * as ops from "./table-document";
import type { TableDocument } from "./table-document";
import { readEncodingOf, saveEncodingFor, type SaveEncoding } from "./text-encoding";

/** A table file as the core answers it. */
export interface TextFile {
  readonly path: string;
  readonly name: string;
  readonly content: string;
  readonly encoding?: string;
}

export interface SaveRequest {
  readonly path: string | null;
  /** The CSV text's UTF-8 bytes; the core writes them in `encoding`. */
  readonly content: Uint8Array;
  readonly saveAs: boolean;
  readonly encoding: SaveEncoding;
}

export interface TableCommands {
  selectCsvFile(): Promise<TextFile | null>;
  /** Resolves the path written; rejects "dialog-cancelled" when the dialog was cancelled. */
  saveCsvFile(request: SaveRequest): Promise<string>;
  isDialogCancelled(error: unknown): boolean;
}

export type CsvParser = (
  text: string,
  options: ImportOptions,
  defaultNameTemplate: string,
) => Promise<ParsedTable>;

/** The main window's close request waiting on this window's prompt, seen from the table. */
export interface CloseHandshake {
  readonly pendingRequestId: string | null;
  answer(accepted: boolean): Promise<void>;
}

export interface TableControllerOptions {
  commands: TableCommands;
  parse: CsvParser;
  /** Announces the window closed and destroys it. */
  closeWindow(): Promise<void>;
  handshake?: CloseHandshake;
  language: Language;
  /** The working directory and the core's lookup; without it no recording is ever matched. */
  recordings?: RecordingLookup;
  /** Asks the main window to open a recording; `place` is the row's position in the display. */
  openRecording?(node: AudioNode, place: ReviewPlace): void;
}

/** Where the opened row stands in the displayed rows, both 1-based. */
export interface ReviewPlace {
  readonly position: number;
  readonly count: number;
}

const NO_RECORDINGS: RecordingLookup = {
  scan: () => Promise.resolve([]),
  selectDirectory: () => Promise.resolve(null),
  workingDirectory: () => null,
  adoptDirectory: () => Promise.resolve(),
};

export type StatusKey = "table.status.new" | "error.saveCsv" | "error.scanWavMatches";
export type PendingAction = "new" | "open";

export interface PendingImport {
  readonly file: TextFile;
  readonly options: ImportOptions;
}

export interface Selection {
  readonly active: CellRef;
  readonly range: { readonly start: CellRef; readonly end: CellRef } | null;
  readonly rows: readonly number[];
  readonly columns: readonly number[];
  readonly anchor: { readonly type: "row" | "column"; readonly index: number };
  readonly editing: CellRef | null;
}

export interface ContextMenu {
  readonly kind: "row" | "column";
  readonly index: number;
  readonly x: number;
  readonly y: number;
}

/** The header menu: its column and its corner in window coordinates. */
export interface ColumnMenu {
  readonly column: number;
  readonly x: number;
  readonly y: number;
}

export interface TableState {
  readonly doc: TableDocument;
  readonly language: Language;
  readonly status: StatusKey | null;
  readonly pendingImport: PendingImport | null;
  readonly prompt: "unsaved" | "quit" | null;
  readonly busy: boolean;
  readonly selection: Selection;
  readonly hiddenColumns: readonly number[];
  readonly contextMenu: ContextMenu | null;
  readonly columnsPanel: boolean;
  readonly sort: readonly SortEntry[];
  readonly filters: ColumnFilters;
  readonly columnMenu: ColumnMenu | null;
  readonly directoryPrompt: boolean;
  /** The data row whose recording was last opened from the table. */
  readonly reviewRow: number | null;
  /**
   * Counts the keyboard's moves of the active cell and the edits opened: at each the sheet
   * scrolls the active cell into view, so that keys never act on a cell out of sight.
   */
  readonly revealActive: number;
}

// One empty list for every selection without picked rows or columns, so that the sheet sees an
// unchanged pick while typing and draws again only the edited row.
const NO_LINES: readonly number[] = [];

export const INITIAL_SELECTION: Selection = {
  active: { row: 0, column: 0 },
  range: null,
  rows: NO_LINES,
  columns: NO_LINES,
  anchor: { type: "row", index: 0 },
  editing: null,
};

const MENU_WIDTH = 230;
const MENU_HEIGHT = 150;
const MENU_MARGIN = 8;
const COLUMN_MENU_WIDTH = 250;
const COLUMN_MENU_HEIGHT = 330;

/** The header menu's corner: under its button, kept inside the window. */
export function columnMenuPosition(
  button: { left: number; bottom: number },
  window: { width: number; height: number },
): { x: number; y: number } {
  return {
    x: Math.max(MENU_MARGIN, Math.min(button.left, window.width - COLUMN_MENU_WIDTH)),
    y: Math.max(MENU_MARGIN, Math.min(button.bottom + 2, window.height - COLUMN_MENU_HEIGHT)),
  };
}

/** A context menu's corner: at the pointer, kept inside the window. */
export function menuPosition(pointer: number, windowSize: number, boxSize: number): number {
  return Math.max(MENU_MARGIN, Math.min(pointer, windowSize - boxSize - MENU_MARGIN));
}

/** The selected range spread over displayed rows and visible columns, or the active cell. */
export function selectedCellsOf(
  selection: Selection,
  displayedRows: readonly number[],
  visibleColumns: readonly number[],
): { rows: readonly number[]; columns: readonly number[] } {
  const { range, active } = selection;
  if (range === null) return { rows: [active.row], columns: [active.column] };
  return normalizeRange(range, displayedRows, visibleColumns);
}

/** The headers and every cell: what a saved file holds besides separators, quotes and line ends. */
function* tableTexts(doc: TableDocument): Generator<string> {
  yield* doc.headers;
  for (const row of doc.rows) yield* row;
}

/**
 * The cell or header being edited: its key, its text when the edit began and, for a cell, the text
 * typed since, which reaches the document when the edit ends so that a keystroke touches only the
 * editor and never the 100,000-row list or its sorted order.
 */
interface OpenEdit {
  readonly key: string;
  readonly initial: string;
  readonly draft: { readonly cell: CellRef; readonly text: string } | null;
}

/** The open-edit key of a cell: "cell:" and the cell's row and column. */
export const cellEditKey = (cell: CellRef) => `cell:${cell.row}:${cell.column}`;

export class TableController {
  private state: TableState;
  private readonly listeners = new Set<() => void>();
  private pendingAction: PendingAction | null = null;
  private openEdit: OpenEdit | null = null;
  private readonly draftListeners = new Set<() => void>();
  private caretAtEnd = false;
  private readonly rowOrder = new RowOrderCache();
  readonly matcher: RecordingMatcher;

  constructor(private readonly options: TableControllerOptions) {
    this.matcher = new RecordingMatcher(options.recordings ?? NO_RECORDINGS, () =>
      this.update({ status: "error.scanWavMatches" }),
    );
    const doc = ops.createTableDocument(this.defaultNameIn(options.language));
    this.state = {
      doc,
      language: options.language,
      status: null,
      pendingImport: null,
      prompt: null,
      busy: false,
      selection: INITIAL_SELECTION,
      hiddenColumns: [],
      contextMenu: null,
      columnsPanel: false,
      sort: [],
      filters: new Map(),
      columnMenu: null,
      directoryPrompt: false,
      reviewRow: null,
      revealActive: 0,
    };
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): TableState => this.state;

  /** The editors' own notices: the typed text changed, the document did not. */
  readonly subscribeDraft = (listener: () => void): (() => void) => {
    this.draftListeners.add(listener);
    return () => this.draftListeners.delete(listener);
  };

  /** The text typed into this cell's open edit, or null when it has none. */
  draftOf(cell: CellRef): string | null {
    const draft = this.openEdit?.draft ?? null;
    return draft !== null && draft.cell.row === cell.row && draft.cell.column === cell.column
      ? draft.text
      : null;
  }

  private update(patch: Partial<TableState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }

  private defaultNameIn(language: Language): DefaultColumnName {
    return (index) => translate(language, "table.defaultColumnName", { index });
  }

  private get defaultName(): DefaultColumnName {
    return this.defaultNameIn(this.state.language);
  }

  setLanguage(language: Language): void {
    if (language === this.state.language) return;
    this.state = { ...this.state, language };
    this.update({ doc: ops.followLanguage(this.state.doc, this.defaultName) });
  }

  /** The data indices in display order. */
  displayedRows(): readonly number[] {
    const { doc, sort, filters } = this.state;
    return this.orderOf(doc.rows, sort, filters);
  }

  /** The displayed order of these rows, kept until a sorted or filtered column changes. */
  orderOf(
    rows: readonly ops.Row[],
    sort: readonly SortEntry[],
    filters: ColumnFilters,
  ): readonly number[] {
    return this.rowOrder.order(rows, sort, filters);
  }

  visibleColumns(): number[] {
    return visibleColumnsOf(this.state.doc.headers.length, this.state.hiddenColumns);
  }

  private setDoc(doc: TableDocument, patch: Partial<TableState> = {}): void {
    this.update({ ...patch, doc: ops.followLanguage(doc, this.defaultName) });
  }

  // ---- Commands of the toolbar and their prompts -------------------------------------------

  private resetView(): Partial<TableState> {
    this.openEdit = null;
    return {
      selection: INITIAL_SELECTION,
      hiddenColumns: [],
      contextMenu: null,
      columnsPanel: false,
      sort: [],
      filters: new Map(),
      columnMenu: null,
    };
  }

  newFile(): void {
    this.guarded("new");
  }

  open(): void {
    this.guarded("open");
  }

  private guarded(action: PendingAction): void {
    if (!this.state.doc.dirty) {
      void this.run(action);
      return;
    }
    this.pendingAction = action;
    this.update({ prompt: "unsaved" });
  }

  private async run(action: PendingAction): Promise<void> {
    if (action === "new") {
      this.setDoc(ops.newTable(this.state.doc, this.defaultName), {
        ...this.resetView(),
        status: "table.status.new",
        reviewRow: null,
      });
      this.matcher.clear();
      return;
    }
    const file = await this.options.commands.selectCsvFile().catch((error: unknown) => {
      console.error("Unable to open the CSV file.", error);
      return null;
    });
    if (file === null) return;
    this.update({ pendingImport: { file, options: DEFAULT_IMPORT_OPTIONS }, status: null });
  }

  setImportOptions(patch: Partial<ImportOptions>): void {
    const pending = this.state.pendingImport;
    if (pending === null) return;
    this.update({ pendingImport: { ...pending, options: { ...pending.options, ...patch } } });
  }

  cancelImport(): void {
    this.update({ pendingImport: null });
  }

  async confirmImport(): Promise<void> {
    const pending = this.state.pendingImport;
    if (pending === null || this.state.busy) return;
    const { file, options } = pending;
    this.update({ pendingImport: null, busy: true });
    try {
      const table = await this.options.parse(
        file.content,
        options,
        translate(this.state.language, "table.defaultColumnName"),
      );
      const doc = ops.importTable(
        this.state.doc,
        table,
        file,
        options.separator,
        readEncodingOf(file.encoding),
      );
      this.setDoc(doc, { ...this.resetView(), busy: false, reviewRow: null });
      if (this.options.recordings?.workingDirectory() != null) void this.scanPotentialFiles();
      else this.update({ directoryPrompt: true });
    } catch (error) {
      console.error("Unable to read the CSV file.", error);
      this.update({ busy: false });
    }
  }

  /** Saves the table; true once it is written. */
  async save(saveAs: boolean): Promise<boolean> {
    this.endEdit();
    const doc = this.state.doc;
    const content = writeCsv(doc.headers, doc.rows, doc.separator);
    const encoding = saveEncodingFor(doc.encoding, tableTexts(doc));
    try {
      const path = await this.options.commands.saveCsvFile({
        path: doc.path,
        content,
        saveAs,
        encoding,
      });
      // Edits made while the dialog was open stay unsaved.
      const saved = ops.markSaved(this.state.doc, path, encoding);
      this.setDoc(this.state.doc === doc ? saved : { ...saved, dirty: true }, { status: null });
      return true;
    } catch (error) {
      if (!this.options.commands.isDialogCancelled(error)) {
        console.error("Unable to save the CSV file.", error);
        this.update({ status: "error.saveCsv" });
      }
      return false;
    }
  }

  undo(): void {
    if (!ops.canUndo(this.state.doc)) return;
    this.endEdit();
    const doc = ops.undo(this.state.doc);
    const columns = doc.headers.length;
    this.setDoc(doc, {
      hiddenColumns: this.state.hiddenColumns.filter((c) => c < columns),
      sort: this.state.sort.filter((entry) => entry.column < columns),
      filters: new Map([...this.state.filters].filter(([column]) => column < columns)),
      selection: this.clampedSelection(doc),
    });
    void this.scanPotentialFiles();
  }

  private clampedSelection(doc: TableDocument): Selection {
    const { active } = this.state.selection;
    return {
      ...INITIAL_SELECTION,
      active: {
        row: Math.min(active.row, doc.rows.length - 1),
        column: Math.min(active.column, doc.headers.length - 1),
      },
    };
  }

  /** The window's own close button. */
  requestWindowClose(): void {
    this.pendingAction = null;
    this.update({ prompt: this.state.doc.dirty ? "unsaved" : "quit" });
  }

  cancelPrompt(): void {
    this.pendingAction = null;
    this.update({ prompt: null });
    void this.options.handshake?.answer(false);
  }

  async answerUnsaved(saveFirst: boolean): Promise<void> {
    if (saveFirst && !(await this.save(false))) return;
    const action = this.pendingAction;
    this.pendingAction = null;
    this.update({ prompt: null });
    if (action !== null) {
      await this.run(action);
    } else if (this.options.handshake?.pendingRequestId != null) {
      await this.options.handshake.answer(true);
    } else {
      await this.options.closeWindow();
    }
  }

  async confirmClose(): Promise<void> {
    this.update({ prompt: null });
    await this.options.closeWindow();
  }

  // The close handshake's view of this window.
  hasUnsavedChanges(): boolean {
    return this.state.doc.dirty;
  }

  showUnsavedChangesPrompt(): void {
    this.pendingAction = null;
    this.update({ prompt: "unsaved" });
  }

  hideUnsavedChangesPrompt(): void {
    if (this.state.prompt === "unsaved") this.update({ prompt: null });
  }

  hideQuitPrompt(): void {
    if (this.state.prompt === "quit") this.update({ prompt: null });
  }

  // ---- Sheet: edits ------------------------------------------------------------------------

  private beginOpenEdit(key: string, initial: string): void {
    if (this.openEdit?.key === key) return;
    this.settleDraft();
    this.openEdit = { key, initial, draft: null };
    this.state = { ...this.state, doc: ops.pushUndo(this.state.doc) };
  }

  /** Starts editing a cell; `replaceWith` replaces its content (typing on a selected cell). */
  beginEdit(cell: CellRef, replaceWith?: string): void {
    const value = this.state.doc.rows[cell.row]?.[cell.column];
    if (value === undefined) return;
    this.beginOpenEdit(cellEditKey(cell), value);
    this.caretAtEnd = replaceWith !== undefined;
    const doc =
      replaceWith === undefined
        ? this.state.doc
        : ops.updateCell(this.state.doc, cell.row, cell.column, replaceWith);
    this.setDoc(doc, {
      selection: {
        ...this.state.selection,
        active: cell,
        range: { start: cell, end: cell },
        rows: NO_LINES,
        columns: NO_LINES,
        editing: cell,
      },
      revealActive: this.state.revealActive + 1,
    });
  }

  /** Whether the editor just opened should put the caret after the text instead of selecting it. */
  takeCaretAtEnd(): boolean {
    const atEnd = this.caretAtEnd;
    this.caretAtEnd = false;
    return atEnd;
  }

  /** A field losing the focus ends its own edit only. */
  leaveEdit(key: string): void {
    if (this.openEdit?.key === key) this.endEdit();
  }

  /**
   * Text typed into a cell. In the cell's open edit it stays the editor's draft until the edit
   * ends; the table is marked modified at the first change so that closing asks first.
   */
  typeInCell(cell: CellRef, text: string): void {
    const edit = this.openEdit;
    if (edit === null || edit.key !== cellEditKey(cell)) {
      this.setDoc(ops.updateCell(this.state.doc, cell.row, cell.column, text));
      return;
    }
    this.openEdit = { ...edit, draft: { cell, text } };
    const { doc } = this.state;
    if (!doc.dirty && doc.rows[cell.row]?.[cell.column] !== text) {
      this.update({ doc: ops.markModified(doc) });
    }
    for (const listener of this.draftListeners) listener();
  }

  /** Writes the open edit's typed text into the document; the edit stays open. */
  private settleDraft(): void {
    const draft = this.openEdit?.draft ?? null;
    if (draft === null || this.openEdit === null) return;
    this.openEdit = { ...this.openEdit, draft: null };
    this.setDoc(ops.updateCell(this.state.doc, draft.cell.row, draft.cell.column, draft.text));
  }

  /** Ends the open cell or header edit; Escape passes `restore`. */
  endEdit(restore = false): void {
    if (!restore) this.settleDraft();
    const edit = this.openEdit;
    this.openEdit = null;
    if (edit !== null && restore) {
      const [kind, a, b] = edit.key.split(":");
      const doc =
        kind === "cell"
          ? ops.updateCell(this.state.doc, Number(a), Number(b), edit.initial)
          : ops.updateHeader(this.state.doc, Number(a), edit.initial);
      this.setDoc(doc);
    }
    if (this.state.selection.editing !== null) {
      this.update({ selection: { ...this.state.selection, editing: null } });
    }
  }

  beginHeaderEdit(column: number): void {
    const value = this.state.doc.headers[column];
    if (value !== undefined) this.beginOpenEdit(`header:${column}`, value);
  }

  typeInHeader(column: number, text: string): void {
    this.setDoc(ops.updateHeader(this.state.doc, column, text));
  }

  /** Ends an edit and moves: Enter one row down, Tab and Shift+Tab across columns. */
  endEditAndMove(move: Move): void {
    this.endEdit();
    this.moveActive(move);
  }

  moveActive(move: Move): void {
    this.endEdit();
    const target = moveCell(
      this.state.selection.active,
      move,
      this.displayedRows(),
      this.visibleColumns(),
    );
    this.selectCell(target, false, this.state.revealActive + 1);
  }

  selectCell(cell: CellRef, extend = false, revealActive = this.state.revealActive): void {
    const { range } = this.state.selection;
    this.update({
      revealActive,
      selection: {
        ...this.state.selection,
        active: cell,
        range:
          extend && range !== null ? { start: range.start, end: cell } : { start: cell, end: cell },
        rows: NO_LINES,
        columns: NO_LINES,
        editing: null,
      },
    });
  }

  /** While a drag holds the button: the range from the drag's anchor to this cell. */
  extendRange(anchor: CellRef, cell: CellRef): void {
    this.update({
      selection: { ...this.state.selection, active: cell, range: { start: anchor, end: cell } },
    });
  }

  selectedCells(): { rows: readonly number[]; columns: readonly number[] } {
    return selectedCellsOf(this.state.selection, this.displayedRows(), this.visibleColumns());
  }

  clearSelectedCells(): void {
    const { rows, columns } = this.selectedCells();
    const cells = rows.flatMap((row) => columns.map((column) => ({ row, column, value: "" })));
    const before = this.state.doc.rows;
    this.setDoc(ops.setCells(this.state.doc, cells));
    const matching = this.matcher.getSnapshot().matchingColumn;
    if (
      matching !== null &&
      columns.includes(matching) &&
      rows.some((r) => before[r]?.[matching])
    ) {
      void this.scanPotentialFiles();
    }
  }

  fill(source: { rows: readonly number[]; columns: readonly number[] }, target: CellRef): void {
    const rows = this.state.doc.rows;
    const cells = fillCells(
      source,
      target,
      this.displayedRows(),
      this.visibleColumns(),
      (row, column) => rows[row]?.[column] ?? "",
    );
    this.setDoc(ops.setCells(this.state.doc, cells));
  }

  // ---- Sheet: rows and columns -------------------------------------------------------------

  /** A press on a row number or column letter, with Shift or Ctrl, or a drag over them. */
  selectLine(kind: "row" | "column", index: number, how: "alone" | "toggle" | "extend"): void {
    this.endEdit();
    const selection = this.state.selection;
    const order = kind === "row" ? this.displayedRows() : this.visibleColumns();
    const current = kind === "row" ? selection.rows : selection.columns;
    let chosen: number[];
    let anchor = selection.anchor;
    if (how === "extend" && anchor.type === kind) {
      chosen = spanIn(order, anchor.index, index);
    } else if (how === "toggle") {
      chosen = current.includes(index) ? current.filter((i) => i !== index) : [...current, index];
      anchor = { type: kind, index };
    } else {
      chosen = [index];
      anchor = { type: kind, index };
    }
    const active =
      kind === "row"
        ? { row: index, column: selection.active.column }
        : { row: selection.active.row, column: index };
    this.update({
      selection: {
        active,
        range: null,
        rows: kind === "row" ? chosen : NO_LINES,
        columns: kind === "column" ? chosen : NO_LINES,
        anchor,
        editing: null,
      },
    });
  }

  selectAll(): void {
    this.endEdit();
    const rows = this.displayedRows();
    this.update({
      selection: {
        ...this.state.selection,
        range: null,
        rows: [...rows],
        columns: this.visibleColumns(),
        anchor: { type: "row", index: rows[0] ?? 0 },
        editing: null,
      },
    });
  }

  clearLineSelection(): void {
    this.endEdit();
    this.update({
      selection: { ...this.state.selection, range: null, rows: NO_LINES, columns: NO_LINES },
    });
  }

  openContextMenu(
    kind: "row" | "column",
    index: number,
    x: number,
    y: number,
    size: { width: number; height: number },
  ): void {
    const selected = kind === "row" ? this.state.selection.rows : this.state.selection.columns;
    if (!selected.includes(index)) this.selectLine(kind, index, "alone");
    this.update({
      contextMenu: {
        kind,
        index,
        x: menuPosition(x, size.width, MENU_WIDTH),
        y: menuPosition(y, size.height, MENU_HEIGHT),
      },
      columnsPanel: false,
      columnMenu: null,
    });
  }

  closeMenus(): void {
    this.update({ contextMenu: null, columnsPanel: false, columnMenu: null });
  }

  toggleColumnsPanel(): void {
    this.update({ columnsPanel: !this.state.columnsPanel, contextMenu: null, columnMenu: null });
  }

  /** Duplicate and delete act on the selection when the clicked line belongs to it. */
  private targets(kind: "row" | "column", index: number): number[] {
    const selected = kind === "row" ? this.state.selection.rows : this.state.selection.columns;
    return selected.includes(index) ? [...selected].sort((a, b) => a - b) : [index];
  }

  addRow(): void {
    this.endEdit();
    this.setDoc(ops.addRow(this.state.doc));
  }

  addColumn(): void {
    this.endEdit();
    this.setDoc(ops.addColumn(this.state.doc, this.defaultName));
  }

  insertRow(index: number, after: boolean): void {
    this.endEdit();
    this.setDoc(ops.insertRow(this.state.doc, index, after), { contextMenu: null });
  }

  insertColumn(index: number, after: boolean): void {
    this.settleDraft();
    this.setDoc(ops.insertColumn(this.state.doc, index, after, this.defaultName), this.resetView());
  }

  duplicateRows(index: number): void {
    this.endEdit();
    const rows = this.targets("row", index);
    this.setDoc(ops.duplicateRows(this.state.doc, rows), {
      contextMenu: null,
      selection: { ...this.state.selection, rows: NO_LINES },
    });
  }

  duplicateColumns(index: number): void {
    this.endEdit();
    const columns = this.targets("column", index);
    const copySuffix = translate(this.state.language, "table.copySuffix");
    this.setDoc(ops.duplicateColumns(this.state.doc, columns, copySuffix), {
      ...order.renumberAfterDuplication(this.rowView(), columns),
      contextMenu: null,
      columnMenu: null,
      selection: { ...this.state.selection, columns: NO_LINES },
    });
  }

  deleteRows(index: number): void {
    this.endEdit();
    const rows = this.targets("row", index);
    const doc = ops.deleteRows(this.state.doc, rows);
    const selection = this.state.selection;
    this.setDoc(doc, {
      contextMenu: null,
      selection: {
        ...selection,
        rows: NO_LINES,
        range: null,
        active: {
          row: Math.min(Math.min(...rows), doc.rows.length - 1),
          column: selection.active.column,
        },
      },
    });
  }

  deleteColumns(index: number): void {
    this.endEdit();
    const columns = this.targets("column", index);
    const doc = ops.deleteColumns(this.state.doc, columns, this.defaultName);
    const selection = this.state.selection;
    this.setDoc(doc, {
      ...order.renumberAfterDeletion(this.rowView(), columns),
      contextMenu: null,
      columnMenu: null,
      selection: {
        ...selection,
        columns: NO_LINES,
        range: null,
        active: {
          row: selection.active.row,
          column: Math.min(Math.min(...columns), doc.headers.length - 1),
        },
      },
    });
    void this.scanPotentialFiles();
  }

  setColumnHidden(column: number, hidden: boolean): void {
    const others = this.state.hiddenColumns.filter((c) => c !== column);
    this.update({ hiddenColumns: hidden ? [...others, column].sort((a, b) => a - b) : others });
  }

  resizeColumn(column: number, width: number): void {
    this.update({ doc: ops.resizeColumn(this.state.doc, column, width) });
  }

  // ---- Sorting and filtering ---------------------------------------------------------------

  private rowView(): order.RowView {
    const { sort, filters, hiddenColumns } = this.state;
    return { sort, filters, hiddenColumns };
  }

  /** The distinct texts of a column over all rows, in collation order. */
  valuesForColumn(column: number): readonly string[] {
    return this.rowOrder.valuesForColumn(this.state.doc.rows, column);
  }

  sortColumn(column: number, direction: SortDirection): void {
    this.update({ sort: order.sortColumn(this.state.sort, column, direction), columnMenu: null });
  }

  clearColumnSort(column: number): void {
    this.update({ sort: order.clearColumnSort(this.state.sort, column), columnMenu: null });
  }

  setColumnFilter(column: number, value: string, ticked: boolean): void {
    const values = this.valuesForColumn(column);
    this.update({
      filters: order.setColumnFilter(this.state.filters, column, value, ticked, values),
    });
  }

  showAllModalities(column: number): void {
    const values = this.valuesForColumn(column);
    this.update({ filters: order.showAllValues(this.state.filters, column, values) });
  }

  hideAllColumnValues(column: number): void {
    this.update({ filters: order.hideAllValues(this.state.filters, column) });
  }

  hideColumn(column: number): void {
    this.setColumnHidden(column, true);
    this.update({ columnMenu: null });
  }

  /** Opens the header menu under its button, or closes it when it is open for that column. */
  openColumnMenu(
    column: number,
    button: { left: number; bottom: number },
    size: { width: number; height: number },
  ): void {
    if (this.state.columnMenu?.column === column) {
      this.update({ columnMenu: null });
      return;
    }
    this.update({
      columnMenu: { column, ...columnMenuPosition(button, size) },
      contextMenu: null,
      columnsPanel: false,
    });
  }

  // ---- Recordings --------------------------------------------------------------------------

  /** Looks the rows up in the working directory (by default the current rows). */
  scanPotentialFiles(rows: readonly ops.Row[] = this.state.doc.rows): Promise<void> {
    return this.matcher.search(rows);
  }

  /** The "Directory required" prompt's button: choose a directory, then search. */
  async chooseDirectory(): Promise<void> {
    this.update({ directoryPrompt: false });
    if ((await this.matcher.ensureDirectory()) !== "") await this.scanPotentialFiles();
  }

  /** The recording a cell names, if any. */
  cellRecording(row: number, column: number): AudioNode | null {
    return cellRecording(
      this.matcher.getSnapshot().fileMatches,
      this.state.doc.rows[row]?.[column],
    );
  }

  /** Opens a matched cell's recording in the main window; the focus stays here. */
  openCellRecording(row: number, column: number): void {
    const node = this.cellRecording(row, column);
    if (node === null) return;
    const displayed = this.displayedRows();
    this.options.openRecording?.(node, {
      position: displayed.indexOf(row) + 1,
      count: displayed.length,
    });
    this.update({ reviewRow: row });
  }

  private rowRecording(row: number) {
    return rowRecording(
      this.state.doc.rows[row],
      this.matcher.getSnapshot(),
      this.visibleColumns(),
    );
  }

  /** Opens the recording of the active row: its active cell's, else the row's matched cell's. */
  openActiveRowRecording(): void {
    this.settleDraft();
    const { active } = this.state.selection;
    const column = this.cellRecording(active.row, active.column)
      ? active.column
      : this.rowRecording(active.row)?.column;
    if (column !== undefined) this.openCellRecording(active.row, column);
  }

  /**
   * Moves to the next or previous displayed row naming a recording and opens it. The walk goes on
   * from the row opened last, wherever its button was pressed, else from the active row.
   */
  openNextMatchedRow(step: 1 | -1): void {
    this.endEdit();
    const displayed = this.displayedRows();
    const { reviewRow } = this.state;
    const from =
      reviewRow !== null && displayed.includes(reviewRow)
        ? reviewRow
        : this.state.selection.active.row;
    const row = nextMatchedRow(
      displayed,
      from,
      step,
      (candidate) => this.rowRecording(candidate) !== null,
    );
    const found = row === null ? null : this.rowRecording(row);
    if (row === null || found === null) return;
    this.selectCell({ row, column: found.column });
    this.openCellRecording(row, found.column);
  }
}
