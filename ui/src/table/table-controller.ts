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
  displayedRowsOf,
  visibleColumnsOf,
  type CellRef,
  type Move,
} from "./sheet-geometry";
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
  readonly content: string;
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
}

export type StatusKey = "table.status.new" | "error.saveCsv";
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
}

export const INITIAL_SELECTION: Selection = {
  active: { row: 0, column: 0 },
  range: null,
  rows: [],
  columns: [],
  anchor: { type: "row", index: 0 },
  editing: null,
};

const MENU_WIDTH = 230;
const MENU_HEIGHT = 150;
const MENU_MARGIN = 8;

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

export class TableController {
  private state: TableState;
  private readonly listeners = new Set<() => void>();
  private pendingAction: PendingAction | null = null;
  private openEdit: { key: string; initial: string } | null = null;
  private caretAtEnd = false;
  private displayed: { count: number; rows: number[] } = { count: 0, rows: [] };

  constructor(private readonly options: TableControllerOptions) {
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
    };
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): TableState => this.state;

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
    const count = this.state.doc.rows.length;
    if (this.displayed.count !== count) this.displayed = { count, rows: displayedRowsOf(count) };
    return this.displayed.rows;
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
      });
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
      this.setDoc(doc, { ...this.resetView(), busy: false });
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
    const encoding = saveEncodingFor(doc.encoding, content);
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
      selection: this.clampedSelection(doc),
    });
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
    this.openEdit = { key, initial };
    this.state = { ...this.state, doc: ops.pushUndo(this.state.doc) };
  }

  /** Starts editing a cell; `replaceWith` replaces its content (typing on a selected cell). */
  beginEdit(cell: CellRef, replaceWith?: string): void {
    const value = this.state.doc.rows[cell.row]?.[cell.column];
    if (value === undefined) return;
    this.beginOpenEdit(`cell:${cell.row}:${cell.column}`, value);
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
        rows: [],
        columns: [],
        editing: cell,
      },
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

  typeInCell(cell: CellRef, text: string): void {
    this.setDoc(ops.updateCell(this.state.doc, cell.row, cell.column, text));
  }

  /** Ends the open cell or header edit; Escape passes `restore`. */
  endEdit(restore = false): void {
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
    this.selectCell(target);
  }

  selectCell(cell: CellRef, extend = false): void {
    const { range } = this.state.selection;
    this.update({
      selection: {
        ...this.state.selection,
        active: cell,
        range:
          extend && range !== null ? { start: range.start, end: cell } : { start: cell, end: cell },
        rows: [],
        columns: [],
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
    this.setDoc(ops.setCells(this.state.doc, cells));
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
        rows: kind === "row" ? chosen : [],
        columns: kind === "column" ? chosen : [],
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
    this.update({ selection: { ...this.state.selection, range: null, rows: [], columns: [] } });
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
    });
  }

  closeMenus(): void {
    this.update({ contextMenu: null, columnsPanel: false });
  }

  toggleColumnsPanel(): void {
    this.update({ columnsPanel: !this.state.columnsPanel, contextMenu: null });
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
    this.setDoc(ops.insertColumn(this.state.doc, index, after, this.defaultName), this.resetView());
  }

  duplicateRows(index: number): void {
    this.endEdit();
    const rows = this.targets("row", index);
    this.setDoc(ops.duplicateRows(this.state.doc, rows), {
      contextMenu: null,
      selection: { ...this.state.selection, rows: [] },
    });
  }

  duplicateColumns(index: number): void {
    this.endEdit();
    const columns = this.targets("column", index);
    const copySuffix = translate(this.state.language, "table.copySuffix");
    const hidden = this.state.hiddenColumns.map((c) => c + columns.filter((d) => d < c).length);
    this.setDoc(ops.duplicateColumns(this.state.doc, columns, copySuffix), {
      contextMenu: null,
      hiddenColumns: hidden,
      selection: { ...this.state.selection, columns: [] },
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
        rows: [],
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
    const deleted = new Set(columns);
    const hidden = this.state.hiddenColumns
      .filter((c) => !deleted.has(c))
      .map((c) => c - columns.filter((d) => d < c).length);
    const selection = this.state.selection;
    this.setDoc(doc, {
      contextMenu: null,
      hiddenColumns: hidden,
      selection: {
        ...selection,
        columns: [],
        range: null,
        active: {
          row: selection.active.row,
          column: Math.min(Math.min(...columns), doc.headers.length - 1),
        },
      },
    });
  }

  setColumnHidden(column: number, hidden: boolean): void {
    const others = this.state.hiddenColumns.filter((c) => c !== column);
    this.update({ hiddenColumns: hidden ? [...others, column].sort((a, b) => a - b) : others });
  }

  resizeColumn(column: number, width: number): void {
    this.update({ doc: ops.resizeColumn(this.state.doc, column, width) });
  }
}
