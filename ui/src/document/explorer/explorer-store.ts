// The explorer panel's state and what the user does to it: collapse, width and resizing, the
// search, the expanded directories, the scroll position, the focused row and its keys. It holds
// no file data: the tree and the open file's path are given to it, and choosing a folder,
// closing it and opening a file (guarded) are operations of the main window it calls.

import {
  STORAGE_KEYS,
  readStoredText,
  writeStoredText,
  type KeyValueStorage,
} from "../../storage/key-value-storage";
import type { AudioNode } from "../document-commands";
import {
  allDirectoryPaths,
  ancestorPaths,
  buildRows,
  type ExplorerRow,
  type ExplorerRows,
} from "./explorer-rows";
import { browserIdle, type IdleRunner } from "./idle-work";
import { refilterTree, searchQuery, type FilteredTree } from "./search-filter";
import { draggedWidth, parseStoredWidth, type ResizeDrag } from "./sidebar-width";
import { treeKeyAction } from "./tree-keys";
import { scrollToReveal } from "./virtual-window";

/** What the explorer asks of the main window. */
export interface ExplorerOperations {
  /** The folder dialog; a chosen folder becomes the tree. Not guarded. */
  chooseFolder(): Promise<void>;
  /** The tree becomes none; the document stays. */
  closeDirectory(): Promise<void>;
  /** Opens the file through the unsaved-changes guard. */
  openFile(node: AudioNode): void;
}

export interface ExplorerState {
  readonly collapsed: boolean;
  readonly widthPx: number;
  readonly tree: AudioNode | null;
  readonly searchText: string;
  /** The user's open directories; a search shows every directory open without changing it. */
  readonly expanded: ReadonlySet<string>;
  readonly scrollTopPx: number;
  readonly panelHeightPx: number;
  readonly focusedPath: string | null;
  readonly activePath: string | null;
  /** Derived from the tree, the query and the expanded set. */
  readonly queryActive: boolean;
  readonly rows: ExplorerRows;
}

const EMPTY_SET: ReadonlySet<string> = new Set();

export class ExplorerStore {
  private state: ExplorerState;
  private readonly listeners = new Set<() => void>();
  private drag: ResizeDrag | null = null;
  private filtered: FilteredTree | null = null;
  /**
   * Rows of searched trees (every directory open), by shown tree: erasing a letter or typing it
   * again finds them made. Only the index's kept results hold those trees alive.
   */
  private searchedRows = new WeakMap<AudioNode, ExplorerRows>();
  /** The last rows made from the user's expanded set, for the empty query coming back. */
  private ownRows: { tree: AudioNode; expanded: ReadonlySet<string>; rows: ExplorerRows } | null =
    null;
  private stopIndexing = () => {};

  constructor(
    private readonly operations: ExplorerOperations,
    private readonly storage: KeyValueStorage,
    private readonly idle: IdleRunner = browserIdle,
  ) {
    const widthPx = parseStoredWidth(readStoredText(storage, STORAGE_KEYS.sidebarWidth));
    this.state = {
      collapsed: true,
      widthPx,
      tree: null,
      searchText: "",
      expanded: EMPTY_SET,
      scrollTopPx: 0,
      panelHeightPx: 0,
      focusedPath: null,
      activePath: null,
      queryActive: false,
      rows: buildRows(null, EMPTY_SET, false),
    };
    // The clamped value replaces whatever was stored, right from the start.
    this.storeWidth(widthPx);
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): ExplorerState => this.state;

  // ---- operations for the menus, the welcome card and the panel's buttons

  /** "Open directory": the folder dialog; a chosen folder replaces the tree. */
  openDirectory(): Promise<void> {
    return this.operations.chooseFolder();
  }

  /** "Close current directory": no tree, no search; the open document stays. */
  closeDirectory(): Promise<void> {
    return this.operations.closeDirectory();
  }

  canCloseDirectory(): boolean {
    return this.state.tree !== null;
  }

  /** Showing or hiding the panel leaves the tree and the search as they are. */
  setCollapsed(collapsed: boolean): void {
    if (collapsed) this.drag = null;
    this.update({ collapsed });
  }

  // ---- inputs from the main window

  /** A new tree opens every directory and scrolls to the top; the search text stays. */
  setTree(tree: AudioNode | null): void {
    if (tree === this.state.tree) return;
    this.stopIndexing();
    if (tree === null) {
      this.update({ tree, searchText: "", expanded: EMPTY_SET, scrollTopPx: 0, focusedPath: null });
      return;
    }
    // A folder just chosen is meant to be seen.
    this.update({
      tree,
      expanded: allDirectoryPaths(tree),
      scrollTopPx: 0,
      focusedPath: null,
      collapsed: false,
    });
    this.reveal(this.state.activePath);
    // The first keystroke on a large tree finds its search index ready.
    const index = this.filtered?.index;
    if (index !== undefined && !index.ready) {
      this.stopIndexing = this.idle((timeLeft) => index.prepare(timeLeft));
    }
  }

  /** The open file changed, wherever it was opened from: its row is shown and focused. */
  setActivePath(path: string | null): void {
    if (path === this.state.activePath) return;
    this.update({ activePath: path });
    this.reveal(path);
  }

  // ---- search

  /** The focused row, when the new rows still hold it, stays in view. */
  setSearchText(searchText: string): void {
    this.update({ searchText });
    const focused = this.focusedIndex();
    if (focused >= 0) this.focusRow(focused);
  }

  clearSearch(): void {
    this.setSearchText("");
  }

  // ---- rows

  /** A file row opens its file; a directory row opens or closes, except while searching. */
  activateRow(row: ExplorerRow): void {
    this.update({ focusedPath: row.node.path });
    if (row.node.kind === "file") this.operations.openFile(row.node);
    else this.setExpanded(row.node.path, !row.expanded);
  }

  /** A key on the tree; answers whether it was used. */
  pressKey(key: string): boolean {
    const { rows, focusedPath, queryActive } = this.state;
    const focused = focusedPath === null ? -1 : this.indexOf(focusedPath);
    const action = treeKeyAction(rows, focused, key, !queryActive);
    if (action === null) return false;
    if (action.type === "focus") this.focusRow(action.index);
    else if (action.type === "set-expanded") this.setExpanded(action.path, action.expanded);
    else this.operations.openFile(action.node);
    return true;
  }

  focusedIndex(): number {
    const path = this.state.focusedPath;
    return path === null ? -1 : this.indexOf(path);
  }

  // ---- list geometry

  setScrollTop(scrollTopPx: number): void {
    this.update({ scrollTopPx: Math.max(0, scrollTopPx) });
  }

  setPanelHeight(panelHeightPx: number): void {
    this.update({ panelHeightPx: Math.max(0, panelHeightPx) });
  }

  // ---- resizing

  beginResize(pointerX: number): void {
    if (this.state.collapsed) return;
    this.drag = { startX: pointerX, startWidth: this.state.widthPx };
  }

  moveResize(pointerX: number): void {
    if (this.drag === null) return;
    const widthPx = draggedWidth(this.drag, pointerX);
    if (widthPx === this.state.widthPx) return;
    this.update({ widthPx });
    this.storeWidth(widthPx);
  }

  endResize(): void {
    this.drag = null;
  }

  private setExpanded(path: string, open: boolean): void {
    if (this.state.queryActive || this.state.expanded.has(path) === open) return;
    const expanded = new Set(this.state.expanded);
    if (open) expanded.add(path);
    else expanded.delete(path);
    this.update({ expanded });
  }

  private focusRow(index: number): void {
    if (index < 0 || index >= this.state.rows.count) return;
    const row = this.state.rows.row(index);
    const { scrollTopPx, panelHeightPx } = this.state;
    this.update({
      focusedPath: row.node.path,
      scrollTopPx: scrollToReveal(index, scrollTopPx, panelHeightPx),
    });
  }

  /** Opens the directories above the file (not while searching) and scrolls its row into view. */
  private reveal(path: string | null): void {
    const { tree, queryActive, expanded } = this.state;
    if (path === null || tree === null) return;
    if (!queryActive) {
      const above = ancestorPaths(tree, path);
      if (above === null) return;
      const closed = above.filter((directory) => !expanded.has(directory));
      if (closed.length > 0) this.update({ expanded: new Set([...expanded, ...closed]) });
    }
    const index = this.indexOf(path);
    if (index >= 0) this.focusRow(index);
  }

  private indexOf(path: string): number {
    return this.state.rows.indexOf(path);
  }

  private storeWidth(widthPx: number): void {
    writeStoredText(this.storage, STORAGE_KEYS.sidebarWidth, String(widthPx));
  }

  private rowsOf(filtered: FilteredTree | null, expanded: ReadonlySet<string>): ExplorerRows {
    const shown = filtered?.shown ?? null;
    if (filtered === null || shown === null) return buildRows(shown, expanded, false);
    if (filtered.query === "") {
      const own = this.ownRows;
      if (own !== null && own.tree === shown && own.expanded === expanded) return own.rows;
      const rows = buildRows(shown, expanded, false);
      this.ownRows = { tree: shown, expanded, rows };
      return rows;
    }
    let rows = this.searchedRows.get(shown);
    if (rows === undefined) {
      const { index } = filtered;
      rows = buildRows(shown, expanded, true, (directory) => index.openSpan(directory));
      this.searchedRows.set(shown, rows);
    }
    return rows;
  }

  /** Rows are rebuilt only when the tree, the query or (outside a search) the expanded set change. */
  private update(patch: Partial<ExplorerState>): void {
    const previous = this.state;
    let next: ExplorerState = { ...previous, ...patch };
    const query = searchQuery(next.searchText);
    const queryActive = query !== "";
    const rowsStale =
      next.tree !== previous.tree ||
      query !== searchQuery(previous.searchText) ||
      (!queryActive && next.expanded !== previous.expanded);
    if (rowsStale) {
      this.filtered = next.tree === null ? null : refilterTree(this.filtered, next.tree, query);
      next = { ...next, queryActive, rows: this.rowsOf(this.filtered, next.expanded) };
    }
    const changed = (Object.keys(next) as (keyof ExplorerState)[]).some(
      (key) => next[key] !== previous[key],
    );
    if (!changed) return;
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }
}
