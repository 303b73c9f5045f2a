// The analysis table window: toolbar with title, file name and status, the sheet, the row and
// column menus, the columns panel, the dialogs and the busy mask, plus the window-wide keys.
// What each command does is the controller's.

import { useEffect, useSyncExternalStore } from "react";
import { useLocalization } from "../i18n/localization-context";
import { canUndo } from "./table-document";
import { SheetView } from "./sheet-view";
import { ColumnMenuView, isInColumnMenu } from "./column-menu-view";
import { RecordingsBadge, SearchingBox } from "./recordings-view";
import {
  CloseTablePrompt,
  DirectoryRequiredPrompt,
  ImportDialog,
  UnsavedTablePrompt,
} from "./table-dialogs";
import type { MatcherState } from "./recording-matcher";
import type { TableController, TableState } from "./table-controller";
import type { Move } from "./sheet-geometry";
import "./table.css";

const ARROWS: Readonly<Record<string, Move>> = {
  ArrowUp: "up",
  ArrowDown: "down",
  ArrowLeft: "left",
  ArrowRight: "right",
};

function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return (
    target instanceof HTMLInputElement ||
    target instanceof HTMLSelectElement ||
    target instanceof HTMLTextAreaElement ||
    target.isContentEditable
  );
}

/** The window's keys, ahead of any other handler: the commands with Ctrl, then the sheet's. */
export function tableKeyHandler(controller: TableController) {
  return (event: KeyboardEvent): void => {
    const state = controller.getSnapshot();
    if (state.pendingImport !== null || state.prompt !== null || state.busy) return;
    if (state.directoryPrompt) return;
    // The header menu moves its own focus with the arrows and closes itself on Escape; the
    // window's Ctrl commands still apply.
    const plainKey = !event.ctrlKey && !event.metaKey;
    if (plainKey && state.columnMenu !== null && isInColumnMenu(event.target)) return;
    const menuOpen = state.columnMenu !== null || state.contextMenu !== null || state.columnsPanel;
    if (event.key === "Escape" && menuOpen) {
      event.preventDefault();
      controller.closeMenus();
      return;
    }
    if ((event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey) {
      const command = event.key.toLowerCase();
      const run: Record<string, () => void> = {
        n: () => controller.newFile(),
        o: () => controller.open(),
        s: () => void controller.save(false),
        z: () => controller.undo(),
        // Reviewing: the recording of this row, the next or the previous, while the focus stays.
        enter: () => controller.openActiveRowRecording(),
        arrowdown: () => controller.openNextMatchedRow(1),
        arrowup: () => controller.openNextMatchedRow(-1),
      };
      // Inside a text field Ctrl+Z stays the field's own undo.
      if (command in run && !(command === "z" && isTextField(event.target))) {
        event.preventDefault();
        event.stopPropagation();
        run[command]();
      }
      return;
    }
    if (event.ctrlKey || event.metaKey || event.altKey || isTextField(event.target)) return;
    // Enter and Space on a focused button (a header's menu button, a row's open button) press it.
    if ((event.key === "Enter" || event.key === " ") && event.target instanceof HTMLButtonElement) {
      return;
    }
    const { active } = state.selection;
    let handled = true;
    if (event.key === "F2" || event.key === "Enter") controller.beginEdit(active);
    else if (event.key === "Delete") controller.clearSelectedCells();
    else if (event.key === "Tab") controller.moveActive(event.shiftKey ? "previous" : "next");
    else if (event.key in ARROWS) controller.moveActive(ARROWS[event.key]);
    else if (event.key.length === 1 && !event.isComposing) controller.beginEdit(active, event.key);
    else handled = false;
    if (handled) {
      event.preventDefault();
      event.stopPropagation();
    }
  };
}

function Toolbar(props: {
  controller: TableController;
  state: TableState;
  matching: MatcherState;
}) {
  const { t } = useLocalization();
  const { controller, state } = props;
  const { doc } = state;
  return (
    <header
      className="table-toolbar"
      role="toolbar"
      aria-label={t("table.title")}
      data-table-region
    >
      <h1 className="table-title">{t("table.title")}</h1>
      <span className="table-file-name">
        {doc.fileName}
        {doc.dirty ? " *" : ""}
      </span>
      <span className="table-status" role="status">
        {state.status === null ? "" : t(state.status)}
      </span>
      <div className="table-actions">
        <button type="button" onClick={() => controller.newFile()}>
          {t("table.newFile")}
        </button>
        <button type="button" onClick={() => controller.open()}>
          {t("table.openCsv")}
        </button>
        <button type="button" disabled={!doc.dirty} onClick={() => void controller.save(false)}>
          {t("table.saveChanges")}
        </button>
        <button type="button" onClick={() => void controller.save(true)}>
          {t("table.saveAs")}
        </button>
        <button type="button" disabled={!canUndo(doc)} onClick={() => controller.undo()}>
          {t("table.undo")}
        </button>
        <button type="button" onClick={() => controller.addRow()}>
          {t("table.addRow")}
        </button>
        <button type="button" onClick={() => controller.addColumn()}>
          {t("table.addColumn")}
        </button>
        <RecordingsBadge controller={controller} matching={props.matching} />
        <button
          type="button"
          aria-expanded={state.columnsPanel}
          onClick={() => controller.toggleColumnsPanel()}
        >
          {t("table.toggleColumns")}
        </button>
      </div>
    </header>
  );
}

function LineMenu(props: { controller: TableController; state: TableState }) {
  const { t } = useLocalization();
  const { controller } = props;
  const menu = props.state.contextMenu;
  if (menu === null) return null;
  const { kind, index } = menu;
  const items: readonly (readonly [string, () => void])[] =
    kind === "row"
      ? [
          [t("table.context.insertRowBefore"), () => controller.insertRow(index, false)],
          [t("table.context.insertRowAfter"), () => controller.insertRow(index, true)],
          [t("table.context.duplicateRow"), () => controller.duplicateRows(index)],
          [t("table.context.deleteRow"), () => controller.deleteRows(index)],
        ]
      : [
          [t("table.context.insertColumnBefore"), () => controller.insertColumn(index, false)],
          [t("table.context.insertColumnAfter"), () => controller.insertColumn(index, true)],
          [t("table.context.duplicateColumn"), () => controller.duplicateColumns(index)],
          [t("table.context.deleteColumn"), () => controller.deleteColumns(index)],
        ];
  return (
    <div className="table-menu" role="menu" data-table-region style={{ left: menu.x, top: menu.y }}>
      {items.map(([label, run]) => (
        <button
          key={label}
          type="button"
          role="menuitem"
          onClick={() => {
            run();
            controller.closeMenus();
          }}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

function ColumnsPanel(props: { controller: TableController; state: TableState }) {
  const { t } = useLocalization();
  const { controller, state } = props;
  if (!state.columnsPanel) return null;
  const hidden = new Set(state.hiddenColumns);
  return (
    <div
      className="table-columns-panel"
      role="group"
      aria-label={t("table.toggleColumns")}
      data-table-region
    >
      {state.doc.headers.map((header, column) => (
        <label key={column}>
          <input
            type="checkbox"
            checked={!hidden.has(column)}
            onChange={(event) => controller.setColumnHidden(column, !event.target.checked)}
          />
          {header === "" ? t("table.defaultColumnName", { index: column + 1 }) : header}
        </label>
      ))}
    </div>
  );
}

export function TableWindowView(props: { controller: TableController }) {
  const { controller } = props;
  const { t, language } = useLocalization();
  const state = useSyncExternalStore(controller.subscribe, controller.getSnapshot);
  const matching = useSyncExternalStore(
    controller.matcher.subscribe,
    controller.matcher.getSnapshot,
  );

  useEffect(() => controller.setLanguage(language), [controller, language]);

  useEffect(() => {
    const onKey = tableKeyHandler(controller);
    // A press outside the grid, menus and panel ends the edit and drops the selections.
    const onPress = (event: MouseEvent) => {
      const target = event.target;
      if (target instanceof Element && target.closest("[data-table-region]") === null) {
        controller.clearLineSelection();
      }
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("mousedown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("mousedown", onPress, true);
    };
  }, [controller]);

  const menusOpen = state.contextMenu !== null || state.columnsPanel || state.columnMenu !== null;
  return (
    <main className="table-window" data-view="analysisTable">
      <Toolbar controller={controller} state={state} matching={matching} />
      <SheetView controller={controller} state={state} matching={matching} />
      {menusOpen && (
        <div
          className="table-menu-layer"
          data-table-region
          onMouseDown={() => controller.closeMenus()}
        />
      )}
      <LineMenu controller={controller} state={state} />
      <ColumnMenuView controller={controller} state={state} />
      <ColumnsPanel controller={controller} state={state} />
      {state.pendingImport !== null && (
        <ImportDialog pending={state.pendingImport} controller={controller} />
      )}
      {state.prompt === "unsaved" && <UnsavedTablePrompt controller={controller} />}
      {state.prompt === "quit" && <CloseTablePrompt controller={controller} />}
      {state.directoryPrompt && <DirectoryRequiredPrompt controller={controller} />}
      {matching.loading && <SearchingBox />}
      {state.busy && (
        <div className="table-busy" role="status" aria-busy="true">
          {t("table.csv.reading")}
        </div>
      )}
    </main>
  );
}
