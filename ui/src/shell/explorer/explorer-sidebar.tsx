// The explorer panel on screen: its header and buttons, the search field, the directory line,
// the tree as a virtual list (only the rows in view plus a margin exist in the page) and the
// resize separator. Every decision is the explorer store's; this only draws and forwards input.

import {
  memo,
  useId,
  useLayoutEffect,
  useRef,
  useSyncExternalStore,
  type KeyboardEvent,
  type PointerEvent,
} from "react";
import type { ExplorerRow } from "../../document/explorer/explorer-rows";
import type { ExplorerState, ExplorerStore } from "../../document/explorer/explorer-store";
import {
  ROW_HEIGHT_PX,
  rowIndentPx,
  rowTopPx,
  rowWindow,
} from "../../document/explorer/virtual-window";
import { useLocalization } from "../../i18n/localization-context";
import { CloseIcon, CollapseIcon, ExpandIcon, FolderIcon } from "./explorer-icons";
import "./explorer.css";

export function ExplorerSidebar({ explorer }: { explorer: ExplorerStore }) {
  const { t } = useLocalization();
  const state = useSyncExternalStore(
    explorer.subscribe,
    explorer.getSnapshot,
    explorer.getSnapshot,
  );

  if (state.collapsed) {
    return (
      <aside className="explorer collapsed">
        <button
          type="button"
          className="explorer-icon-button"
          aria-label={t("sidebar.expand")}
          title={t("sidebar.expand")}
          onClick={() => explorer.setCollapsed(false)}
        >
          <ExpandIcon />
        </button>
      </aside>
    );
  }

  const noTree = state.tree === null;
  return (
    <aside
      className="explorer"
      style={{ width: `${state.widthPx}px` }}
      aria-label={t("sidebar.title")}
    >
      <header className="explorer-header">
        <div className="explorer-titles">
          <h2>{t("sidebar.title")}</h2>
          <p>{t("sidebar.subtitle")}</p>
        </div>
        <button
          type="button"
          className="explorer-icon-button"
          aria-label={t("sidebar.openDirectory")}
          title={t("sidebar.openDirectory")}
          onClick={() => void explorer.openDirectory()}
        >
          <FolderIcon />
        </button>
        <button
          type="button"
          className="explorer-icon-button"
          aria-label={t("sidebar.closeDirectory")}
          title={t("sidebar.closeDirectory")}
          disabled={noTree}
          onClick={() => void explorer.closeDirectory()}
        >
          <CloseIcon />
        </button>
        <button
          type="button"
          className="explorer-icon-button"
          aria-label={t("sidebar.collapse")}
          title={t("sidebar.collapse")}
          onClick={() => explorer.setCollapsed(true)}
        >
          <CollapseIcon />
        </button>
      </header>
      <input
        type="search"
        className="explorer-search"
        placeholder={t("sidebar.searchPlaceholder")}
        aria-label={t("sidebar.searchAria")}
        disabled={noTree}
        value={state.searchText}
        onChange={(event) => explorer.setSearchText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Escape") return;
          event.preventDefault();
          explorer.clearSearch();
        }}
      />
      <div className="explorer-path" title={state.tree?.path}>
        {state.tree?.path ?? t("sidebar.noDirectory")}
      </div>
      <ExplorerList explorer={explorer} state={state} />
      <ResizeSeparator explorer={explorer} />
    </aside>
  );
}

function ExplorerList({ explorer, state }: { explorer: ExplorerStore; state: ExplorerState }) {
  const { t } = useLocalization();
  const bodyRef = useRef<HTMLDivElement>(null);
  const treeRef = useRef<HTMLDivElement>(null);
  const idPrefix = useId();

  // The visible height follows the panel as the window or the strips around it change.
  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (body === null) return;
    const measure = () => explorer.setPanelHeight(body.clientHeight);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(body);
    return () => observer.disconnect();
  }, [explorer]);

  // The store moves the list (a new tree, a focused or opened row); the user's own scrolling
  // comes back through onScroll, so both agree.
  const hasRows = state.rows.count > 0;
  useLayoutEffect(() => {
    const tree = treeRef.current;
    if (tree !== null && Math.abs(tree.scrollTop - state.scrollTopPx) >= 1) {
      tree.scrollTop = state.scrollTopPx;
    }
  }, [state.scrollTopPx, hasRows]);

  const shown = rowWindow(state.rows.count, state.scrollTopPx, state.panelHeightPx);
  const focused = explorer.focusedIndex();
  // Ids follow the slot, like the elements, so a row moving into a slot changes no id.
  const slotId = (slot: number) => `${idPrefix}-slot-${slot}`;
  const focusedShown = focused >= shown.first && focused < shown.last;

  let content;
  if (state.tree === null) content = <p className="explorer-empty">{t("sidebar.empty")}</p>;
  else if (!hasRows) content = <p className="explorer-empty">{t("sidebar.noSearchResults")}</p>;
  else {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return;
      if (explorer.pressKey(event.key)) event.preventDefault();
    };
    content = (
      <div
        ref={treeRef}
        className="explorer-tree"
        role="tree"
        tabIndex={0}
        aria-label={t("sidebar.title")}
        aria-activedescendant={focusedShown ? slotId(focused % shown.slotCount) : undefined}
        onKeyDown={onKeyDown}
        onScroll={(event) => explorer.setScrollTop(event.currentTarget.scrollTop)}
      >
        <div className="explorer-rows" style={{ height: `${shown.totalHeightPx}px` }}>
          {rowRange(shown.first, shown.last).map((index) => {
            const row = state.rows.row(index);
            const slot = index % shown.slotCount;
            return (
              <TreeRow
                key={slot}
                id={slotId(slot)}
                row={row}
                index={index}
                focused={index === focused}
                active={row.node.kind === "file" && row.node.path === state.activePath}
                explorer={explorer}
              />
            );
          })}
        </div>
      </div>
    );
  }
  return (
    <div className="explorer-body" ref={bodyRef}>
      {content}
    </div>
  );
}

function rowRange(first: number, last: number): number[] {
  return Array.from({ length: last - first }, (_, offset) => first + offset);
}

interface TreeRowProps {
  id: string;
  row: ExplorerRow;
  index: number;
  focused: boolean;
  active: boolean;
  explorer: ExplorerStore;
}

/** Row records are made afresh at each reading, so rows are compared by what they show. */
function sameRowProps(before: TreeRowProps, after: TreeRowProps): boolean {
  const [a, b] = [before.row, after.row];
  return (
    before.id === after.id &&
    before.index === after.index &&
    before.focused === after.focused &&
    before.active === after.active &&
    before.explorer === after.explorer &&
    a.node === b.node &&
    a.depth === b.depth &&
    a.expanded === b.expanded &&
    a.position === b.position &&
    a.siblingCount === b.siblingCount
  );
}

// Each keystroke and scroll step draws the list again; only the rows that changed are redone,
// and a redone row keeps its elements: the icon is drawn by the row's classes and the count is
// always there, so a directory becoming a file changes text and attributes, never the elements.
const TreeRow = memo(function TreeRow(props: TreeRowProps) {
  const { row, focused, active } = props;
  const { node } = row;
  const isDirectory = node.kind === "directory";
  const classes = ["explorer-row", node.kind];
  if (isDirectory && row.expanded) classes.push("open");
  if (active) classes.push("active");
  if (focused) classes.push("focused");
  return (
    <div
      id={props.id}
      role="treeitem"
      className={classes.join(" ")}
      aria-level={row.depth + 1}
      aria-setsize={row.siblingCount}
      aria-posinset={row.position}
      aria-expanded={isDirectory ? row.expanded : undefined}
      aria-selected={focused}
      aria-current={active ? "true" : undefined}
      // A file's name is its visible text; a directory's adds its count, which is hidden.
      aria-label={isDirectory ? `${node.name}, ${node.children.length}` : undefined}
      title={node.path}
      style={{
        top: `${rowTopPx(props.index)}px`,
        height: `${ROW_HEIGHT_PX}px`,
        paddingLeft: `${rowIndentPx(row.depth)}px`,
      }}
      onClick={() => props.explorer.activateRow(row)}
    >
      <span className="explorer-row-icon" aria-hidden="true" />
      <span className="explorer-name">{node.name}</span>
      <span className="explorer-count" aria-hidden="true">
        {isDirectory ? node.children.length : ""}
      </span>
    </div>
  );
}, sameRowProps);

function ResizeSeparator({ explorer }: { explorer: ExplorerStore }) {
  const { t } = useLocalization();
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    explorer.beginResize(event.clientX);
  };
  return (
    <div
      className="explorer-resize"
      role="separator"
      aria-orientation="vertical"
      aria-label={t("sidebar.resize")}
      onPointerDown={onPointerDown}
      onPointerMove={(event) => explorer.moveResize(event.clientX)}
      onPointerUp={() => explorer.endResize()}
      onPointerCancel={() => explorer.endResize()}
    />
  );
}
