// The spreadsheet grid: fixed letter and header rows, row numbers, only the rows near the scroll
// position, pointer selection, in-place editing, the fill handle, resizing and the row and column
// context menus. Every decision is the controller's or the geometry module's; this draws them.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useLocalization } from "../i18n/localization-context";
import { columnButtonId, SortIndicator, useColumnButtonLabel } from "./column-menu-view";
import type { MatcherState } from "./recording-matcher";
import { cellRecording } from "./recording-matching";
import { OpenRecordingButton } from "./recordings-view";
import {
  columnLetters,
  fillCells,
  ROW_HEIGHT,
  virtualRowWindow,
  visibleColumnsOf,
  type CellRef,
} from "./sheet-geometry";
import { selectedCellsOf, type TableController, type TableState } from "./table-controller";

const ROW_NUMBER_WIDTH = 46;

interface FillDrag {
  readonly source: { rows: readonly number[]; columns: readonly number[] };
  readonly target: CellRef;
}

type LineDrag = { kind: "row" | "column" };

const cellKey = (row: number, column: number) => `${row}:${column}`;

export function SheetView(props: {
  controller: TableController;
  state: TableState;
  matching: MatcherState;
}) {
  const { controller, state } = props;
  const { fileMatches } = props.matching;
  const columnButtonLabel = useColumnButtonLabel(state.sort);
  const { t } = useLocalization();
  const { doc, selection } = state;
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewportHeight, setViewportHeight] = useState(600);
  const cellAnchor = useRef<CellRef | null>(null);
  const lineDrag = useRef<LineDrag | null>(null);
  const clickToEdit = useRef<string | null>(null);
  const [fill, setFill] = useState<FillDrag | null>(null);
  const fillRef = useRef<FillDrag | null>(null);
  useEffect(() => {
    fillRef.current = fill;
  }, [fill]);
  const resize = useRef<{ column: number; startX: number; startWidth: number } | null>(null);

  useLayoutEffect(() => {
    const element = scroller.current;
    if (element === null) return;
    setViewportHeight(element.clientHeight);
    const observer = new ResizeObserver(() => setViewportHeight(element.clientHeight));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // Releasing the button anywhere, or the window losing focus, ends drags and applies a fill.
  useEffect(() => {
    const release = () => {
      cellAnchor.current = null;
      lineDrag.current = null;
      resize.current = null;
      const pending = fillRef.current;
      if (pending !== null) {
        setFill(null);
        controller.fill(pending.source, pending.target);
      }
    };
    const move = (event: MouseEvent) => {
      const drag = resize.current;
      if (drag !== null) {
        controller.resizeColumn(drag.column, drag.startWidth + event.clientX - drag.startX);
      }
    };
    window.addEventListener("mouseup", release);
    window.addEventListener("blur", release);
    window.addEventListener("mousemove", move);
    return () => {
      window.removeEventListener("mouseup", release);
      window.removeEventListener("blur", release);
      window.removeEventListener("mousemove", move);
    };
  }, [controller]);

  const { sort, filters } = state;
  const displayed = useMemo(
    () => controller.orderOf(doc.rows, sort, filters),
    [controller, doc.rows, sort, filters],
  );
  const columnCount = doc.headers.length;
  const visible = useMemo(
    () => visibleColumnsOf(columnCount, state.hiddenColumns),
    [columnCount, state.hiddenColumns],
  );
  const window_ = virtualRowWindow(scrollTop, viewportHeight, displayed.length);
  const selectedRange = useMemo(() => {
    const { rows, columns } = selectedCellsOf(selection, displayed, visible);
    return { rows: new Set(rows), columns: new Set(columns), list: { rows, columns } };
  }, [selection, displayed, visible]);
  const selectedRows = useMemo(() => new Set(selection.rows), [selection.rows]);
  const selectedColumns = useMemo(() => new Set(selection.columns), [selection.columns]);
  const fillPreview = useMemo(() => {
    if (fill === null) return new Set<string>();
    const cells = fillCells(fill.source, fill.target, displayed, visible, () => "");
    return new Set(cells.map((cell) => cellKey(cell.row, cell.column)));
  }, [fill, displayed, visible]);

  // The fill handle sits on the last cell of the range in display order.
  const handleCell = useMemo((): CellRef => {
    const { rows, columns } = selectedRange.list;
    const lastRow = [...rows].sort((a, b) => displayed.indexOf(a) - displayed.indexOf(b)).at(-1);
    const lastColumn = [...columns].sort((a, b) => visible.indexOf(a) - visible.indexOf(b)).at(-1);
    return { row: lastRow ?? selection.active.row, column: lastColumn ?? selection.active.column };
  }, [selectedRange, displayed, visible, selection.active]);

  const rangeIsActiveAlone =
    selection.rows.length === 0 &&
    selection.columns.length === 0 &&
    (selection.range === null ||
      (selection.range.start.row === selection.range.end.row &&
        selection.range.start.column === selection.range.end.column &&
        selection.range.start.row === selection.active.row &&
        selection.range.start.column === selection.active.column));

  const onCellMouseDown = (event: React.MouseEvent, cell: CellRef) => {
    if (event.button !== 0) return;
    if ((event.target as HTMLElement).closest("input")) return;
    const key = cellKey(cell.row, cell.column);
    const isActive = selection.active.row === cell.row && selection.active.column === cell.column;
    if (!event.shiftKey && ((isActive && rangeIsActiveAlone) || clickToEdit.current === key)) {
      clickToEdit.current = key;
      return;
    }
    clickToEdit.current = null;
    controller.endEdit();
    cellAnchor.current = event.shiftKey && selection.range !== null ? selection.range.start : cell;
    controller.selectCell(cell, event.shiftKey);
  };

  const onCellEnter = (cell: CellRef) => {
    if (fillRef.current !== null) {
      setFill({ ...fillRef.current, target: cell });
    } else if (cellAnchor.current !== null) {
      controller.extendRange(cellAnchor.current, cell);
    }
  };

  const onFillMouseDown = (event: React.MouseEvent, cell: CellRef) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.preventDefault();
    const inRange = selectedRange.rows.has(cell.row) && selectedRange.columns.has(cell.column);
    const source = inRange ? selectedRange.list : { rows: [cell.row], columns: [cell.column] };
    setFill({ source, target: cell });
  };

  const onLineMouseDown = (event: React.MouseEvent, kind: "row" | "column", index: number) => {
    if (event.button !== 0) return;
    event.preventDefault();
    lineDrag.current = { kind };
    const how = event.shiftKey ? "extend" : event.ctrlKey || event.metaKey ? "toggle" : "alone";
    controller.selectLine(kind, index, how);
  };

  const onLineEnter = (kind: "row" | "column", index: number) => {
    if (lineDrag.current?.kind === kind) controller.selectLine(kind, index, "extend");
  };

  const onLineMenu = (event: React.MouseEvent, kind: "row" | "column", index: number) => {
    event.preventDefault();
    controller.openContextMenu(kind, index, event.clientX, event.clientY, {
      width: window.innerWidth,
      height: window.innerHeight,
    });
  };

  const totalWidth =
    ROW_NUMBER_WIDTH + visible.reduce((sum, column) => sum + doc.columnWidths[column], 0);
  const rowsShown = displayed.slice(window_.first, window_.last);

  return (
    <div
      ref={scroller}
      className="sheet-scroller"
      data-table-region
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
    >
      <div
        className="sheet"
        role="grid"
        aria-label={t("table.title")}
        aria-rowcount={displayed.length + 2}
        aria-colcount={visible.length + 1}
        aria-multiselectable="true"
        style={{ width: totalWidth }}
      >
        <div className="sheet-row sheet-letters" role="row" aria-rowindex={1}>
          <div
            className="sheet-corner"
            role="columnheader"
            aria-label={t("table.selectAll")}
            onMouseDown={(event) => {
              if (event.button === 0) controller.selectAll();
            }}
          />
          {visible.map((column) => (
            <div
              key={column}
              role="columnheader"
              className={selectedColumns.has(column) ? "sheet-letter selected" : "sheet-letter"}
              aria-selected={selectedColumns.has(column)}
              style={{ width: doc.columnWidths[column] }}
              onMouseDown={(event) => onLineMouseDown(event, "column", column)}
              onMouseEnter={() => onLineEnter("column", column)}
              onContextMenu={(event) => onLineMenu(event, "column", column)}
            >
              {columnLetters(column)}
            </div>
          ))}
        </div>
        <div className="sheet-row sheet-headers" role="row" aria-rowindex={2}>
          <div className="sheet-corner" role="columnheader" />
          {visible.map((column) => {
            const name = doc.headers[column];
            const shown = name === "" ? t("table.defaultColumnName", { index: column + 1 }) : name;
            const key = `header:${column}`;
            return (
              <div
                key={column}
                role="columnheader"
                className={selectedColumns.has(column) ? "sheet-header selected" : "sheet-header"}
                style={{ width: doc.columnWidths[column] }}
                onMouseDown={(event) => {
                  if (event.target === event.currentTarget)
                    onLineMouseDown(event, "column", column);
                }}
              >
                <input
                  value={name}
                  placeholder={shown}
                  aria-label={shown}
                  onFocus={(event) => {
                    controller.beginHeaderEdit(column);
                    event.currentTarget.select();
                  }}
                  onChange={(event) => controller.typeInHeader(column, event.target.value)}
                  onBlur={() => controller.leaveEdit(key)}
                  onKeyDown={(event) => {
                    if (event.key === "Escape") {
                      controller.endEdit(true);
                      event.currentTarget.blur();
                    } else if (event.key === "Enter") {
                      event.currentTarget.blur();
                    }
                  }}
                />
                <button
                  type="button"
                  id={columnButtonId(column)}
                  className="sheet-column-button"
                  aria-label={columnButtonLabel(column, shown)}
                  aria-haspopup="menu"
                  aria-expanded={state.columnMenu?.column === column}
                  onMouseDown={(event) => event.stopPropagation()}
                  onClick={(event) => {
                    const box = event.currentTarget.getBoundingClientRect();
                    controller.openColumnMenu(
                      column,
                      { left: box.left, bottom: box.bottom },
                      { width: window.innerWidth, height: window.innerHeight },
                    );
                  }}
                >
                  <SortIndicator sort={state.sort} column={column} />
                </button>
                <div
                  className="sheet-resize"
                  role="separator"
                  aria-orientation="vertical"
                  aria-label={shown}
                  onMouseDown={(event) => {
                    event.preventDefault();
                    event.stopPropagation();
                    resize.current = {
                      column,
                      startX: event.clientX,
                      startWidth: doc.columnWidths[column],
                    };
                  }}
                />
              </div>
            );
          })}
        </div>
        <div style={{ height: window_.topSpacer }} aria-hidden="true" />
        {rowsShown.map((row, offset) => {
          const rowSelected = selectedRows.has(row) || selection.active.row === row;
          const reviewed = state.reviewRow === row;
          const rowClasses = ["sheet-row"];
          if (rowSelected) rowClasses.push("highlighted");
          if (reviewed) rowClasses.push("reviewed");
          return (
            <div
              key={row}
              className={rowClasses.join(" ")}
              role="row"
              aria-current={reviewed ? "true" : undefined}
              aria-rowindex={window_.first + offset + 3}
              aria-selected={selectedRows.has(row)}
              style={{ height: ROW_HEIGHT }}
            >
              <div
                className="sheet-row-number"
                role="rowheader"
                onMouseDown={(event) => onLineMouseDown(event, "row", row)}
                onMouseEnter={() => onLineEnter("row", row)}
                onContextMenu={(event) => onLineMenu(event, "row", row)}
              >
                {row + 1}
              </div>
              {visible.map((column) => {
                const cell = { row, column };
                const key = cellKey(row, column);
                const editing =
                  selection.editing?.row === row && selection.editing.column === column;
                const selected =
                  selectedRows.has(row) ||
                  selectedColumns.has(column) ||
                  (selectedRange.rows.has(row) && selectedRange.columns.has(column));
                const active = selection.active.row === row && selection.active.column === column;
                const classes = ["sheet-cell"];
                if (selected) classes.push("selected");
                if (active) classes.push("active");
                if (fillPreview.has(key)) classes.push("fill-preview");
                if (
                  fill !== null &&
                  fill.source.rows.includes(row) &&
                  fill.source.columns.includes(column)
                ) {
                  classes.push("fill-source");
                }
                const value = doc.rows[row][column];
                const recording = editing ? null : cellRecording(fileMatches, value);
                return (
                  <div
                    key={column}
                    role="gridcell"
                    aria-selected={selected}
                    aria-colindex={column + 2}
                    className={classes.join(" ")}
                    style={{ width: doc.columnWidths[column] }}
                    onMouseDown={(event) => onCellMouseDown(event, cell)}
                    onMouseEnter={() => onCellEnter(cell)}
                    onClick={() => {
                      if (clickToEdit.current === key && !editing) {
                        clickToEdit.current = null;
                        controller.beginEdit(cell);
                      }
                    }}
                    onDoubleClick={() => controller.beginEdit(cell)}
                    onContextMenu={(event) => {
                      const target = event.target as HTMLElement;
                      if (!target.closest("input") && !target.closest(".sheet-fill-handle")) {
                        controller.beginEdit(cell);
                      }
                    }}
                  >
                    {recording !== null && (
                      <OpenRecordingButton
                        node={recording}
                        onOpen={() => controller.openCellRecording(row, column)}
                      />
                    )}
                    {editing ? (
                      <CellEditor
                        controller={controller}
                        cell={cell}
                        value={value}
                        label={`${columnLetters(column)}${row + 1}`}
                      />
                    ) : (
                      <span className="sheet-text">{value}</span>
                    )}
                    {handleCell.row === row && handleCell.column === column && !editing && (
                      <div
                        className="sheet-fill-handle"
                        aria-hidden="true"
                        onMouseDown={(event) => onFillMouseDown(event, cell)}
                      />
                    )}
                  </div>
                );
              })}
            </div>
          );
        })}
        <div style={{ height: window_.bottomSpacer }} aria-hidden="true" />
      </div>
    </div>
  );
}

function CellEditor(props: {
  controller: TableController;
  cell: CellRef;
  value: string;
  label: string;
}) {
  const { controller, cell, value } = props;
  const input = useRef<HTMLInputElement>(null);
  const key = `cell:${cell.row}:${cell.column}`;
  useLayoutEffect(() => {
    const element = input.current;
    if (element === null) return;
    element.focus();
    // Typing on a selected cell opens the editor with the caret after the typed character.
    if (controller.takeCaretAtEnd())
      element.setSelectionRange(element.value.length, element.value.length);
    else element.select();
  }, [controller]);
  return (
    <input
      ref={input}
      className="sheet-editor"
      value={value}
      aria-label={props.label}
      onChange={(event) => controller.typeInCell(cell, event.target.value)}
      onBlur={() => controller.leaveEdit(key)}
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          event.preventDefault();
          controller.endEdit(true);
        } else if (event.key === "Enter") {
          event.preventDefault();
          controller.endEditAndMove("down");
        } else if (event.key === "Tab") {
          event.preventDefault();
          controller.endEditAndMove(event.shiftKey ? "previous" : "next");
        }
      }}
    />
  );
}
