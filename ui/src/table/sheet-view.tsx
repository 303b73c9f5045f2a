// The spreadsheet grid: fixed letter and header rows, row numbers, only the rows near the scroll
// position, pointer selection, in-place editing, the fill handle, resizing and the row and column
// context menus. Every decision is the controller's or the geometry module's; this draws them.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { useLocalization } from "../i18n/localization-context";
import { columnButtonId, SortIndicator, useColumnButtonLabel } from "./column-menu-view";
import type { MatcherState } from "./recording-matcher";
import {
  columnLetters,
  fillCells,
  ROW_HEIGHT,
  virtualRowWindow,
  scrollToShow,
  visibleColumnsOf,
  type CellRef,
} from "./sheet-geometry";
import { SheetRowNumbers } from "./sheet-row-numbers";
import { cellKey, SheetRowView, type FillView, type RowEvents } from "./sheet-row-view";
import { selectedCellsOf, type TableController, type TableState } from "./table-controller";

const ROW_NUMBER_WIDTH = 46;

interface FillDrag {
  readonly source: { rows: readonly number[]; columns: readonly number[] };
  readonly target: CellRef;
}

type LineDrag = { kind: "row" | "column" };

/**
 * One events object for the sheet's lifetime, calling the handlers of the latest render: the
 * rows then keep equal props, and only those whose own data changed are drawn again.
 */
function useStableEvents(latest: RowEvents): RowEvents {
  const current = useRef(latest);
  useLayoutEffect(() => {
    current.current = latest;
  });
  return useMemo(
    () => ({
      cellMouseDown: (event, cell) => current.current.cellMouseDown(event, cell),
      cellEnter: (cell) => current.current.cellEnter(cell),
      cellClick: (cell, editing) => current.current.cellClick(cell, editing),
      fillMouseDown: (event, cell) => current.current.fillMouseDown(event, cell),
      lineMouseDown: (event, kind, index) => current.current.lineMouseDown(event, kind, index),
      lineEnter: (kind, index) => current.current.lineEnter(kind, index),
      lineMenu: (event, kind, index) => current.current.lineMenu(event, kind, index),
    }),
    [],
  );
}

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
  // The row at the top of the viewport: the grid is drawn again only when it changes.
  const [topRow, setTopRow] = useState(0);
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
  const window_ = virtualRowWindow(topRow * ROW_HEIGHT, viewportHeight, displayed.length);
  const selectedRange = useMemo(() => {
    const { rows, columns } = selectedCellsOf(selection, displayed, visible);
    return { rows: new Set(rows), columns: new Set(columns), list: { rows, columns } };
  }, [selection, displayed, visible]);
  const selectedRows = useMemo(() => new Set(selection.rows), [selection.rows]);
  const selectedColumns = useMemo(() => new Set(selection.columns), [selection.columns]);
  const fillView = useMemo((): FillView | null => {
    if (fill === null) return null;
    const cells = fillCells(fill.source, fill.target, displayed, visible, () => "");
    return {
      preview: new Set(cells.map((cell) => cellKey(cell.row, cell.column))),
      source: fill.source,
    };
  }, [fill, displayed, visible]);

  // Moving the active cell with the keyboard, and opening an edit, bring the active cell into
  // view; selecting cells or rows with the mouse never scrolls.
  const revealed = useRef({ displayed, visible, widths: doc.columnWidths });
  useLayoutEffect(() => {
    revealed.current = { displayed, visible, widths: doc.columnWidths };
  });
  useLayoutEffect(() => {
    const element = scroller.current;
    if (element === null || state.revealActive === 0) return;
    const { displayed: order, visible: columns, widths } = revealed.current;
    const { row, column } = selection.active;
    const index = order.indexOf(row);
    const columnIndex = columns.indexOf(column);
    if (index < 0 || columnIndex < 0) return;
    const headerHeight = 2 * ROW_HEIGHT;
    element.scrollTop = scrollToShow(
      element.scrollTop,
      element.clientHeight,
      headerHeight,
      headerHeight + index * ROW_HEIGHT,
      ROW_HEIGHT,
    );
    const left = columns.slice(0, columnIndex).reduce((sum, c) => sum + widths[c], 0);
    // The rows there are drawn now rather than at the scroll event, so that an edit the key
    // opened has its field, and the keys after it land in it.
    setTopRow(Math.floor(element.scrollTop / ROW_HEIGHT));
    element.scrollLeft = scrollToShow(
      element.scrollLeft,
      element.clientWidth,
      ROW_NUMBER_WIDTH,
      ROW_NUMBER_WIDTH + left,
      widths[column],
    );
    // Only a new reveal scrolls; the active cell's own changes follow it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [state.revealActive]);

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

  const onCellClick = (cell: CellRef, editing: boolean) => {
    if (clickToEdit.current === cellKey(cell.row, cell.column) && !editing) {
      clickToEdit.current = null;
      controller.beginEdit(cell);
    }
  };

  const rowEvents = useStableEvents({
    cellMouseDown: onCellMouseDown,
    cellEnter: onCellEnter,
    cellClick: onCellClick,
    fillMouseDown: onFillMouseDown,
    lineMouseDown: onLineMouseDown,
    lineEnter: onLineEnter,
    lineMenu: onLineMenu,
  });

  const totalWidth =
    ROW_NUMBER_WIDTH + visible.reduce((sum, column) => sum + doc.columnWidths[column], 0);
  const rowsShown = useMemo(
    () => displayed.slice(window_.first, window_.last),
    [displayed, window_.first, window_.last],
  );

  return (
    <div
      ref={scroller}
      className="sheet-scroller"
      data-table-region
      onScroll={(event) => {
        const row = Math.floor(event.currentTarget.scrollTop / ROW_HEIGHT);
        // Drawn within the scroll event, which the page fires just before painting the frame,
        // so the rows that come into view are in that frame rather than the next.
        if (row !== topRow) flushSync(() => setTopRow(row));
      }}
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
        <SheetRowNumbers
          rows={rowsShown}
          events={rowEvents}
          selectedRows={selectedRows}
          activeRow={selection.active.row}
          reviewedRow={state.reviewRow}
        />
        {rowsShown.map((row, offset) => (
          <SheetRowView
            key={row}
            controller={controller}
            events={rowEvents}
            row={row}
            rowIndex={window_.first + offset + 3}
            cells={doc.rows[row]}
            visible={visible}
            columnWidths={doc.columnWidths}
            fileMatches={fileMatches}
            lineSelected={selectedRows.has(row)}
            reviewed={state.reviewRow === row}
            selectedColumns={selectedColumns}
            rangeColumns={selectedRange.rows.has(row) ? selectedRange.columns : null}
            activeColumn={selection.active.row === row ? selection.active.column : null}
            editingColumn={selection.editing?.row === row ? selection.editing.column : null}
            handleColumn={handleCell.row === row ? handleCell.column : null}
            fill={fillView}
          />
        ))}
        <div style={{ height: window_.bottomSpacer }} aria-hidden="true" />
      </div>
    </div>
  );
}
