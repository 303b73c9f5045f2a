// One data row of the grid and the cell editor. A row is drawn again only when its own cells,
// its part of the selection or the columns change, so scrolling draws only the rows that come
// into view, and typing draws the editor alone. What a press or a drag means is the sheet's.

import { memo, useCallback, useLayoutEffect, useRef, useSyncExternalStore } from "react";
import type { FileMatches } from "./recording-matching";
import { cellRecording } from "./recording-matching";
import { OpenRecordingButton } from "./recordings-view";
import { columnLetters, ROW_HEIGHT, type CellRef } from "./sheet-geometry";
import { cellEditKey, type TableController } from "./table-controller";
import type { Row } from "./table-document";

/** What the sheet does with presses in a row; one object for the sheet's lifetime. */
export interface RowEvents {
  cellMouseDown(event: React.MouseEvent, cell: CellRef): void;
  cellEnter(cell: CellRef): void;
  cellClick(cell: CellRef, editing: boolean): void;
  fillMouseDown(event: React.MouseEvent, cell: CellRef): void;
  lineMouseDown(event: React.MouseEvent, kind: "row", index: number): void;
  lineEnter(kind: "row", index: number): void;
  lineMenu(event: React.MouseEvent, kind: "row", index: number): void;
}

/** The fill drag as a row sees it: the cells previewed and the source range. */
export interface FillView {
  readonly preview: ReadonlySet<string>;
  readonly source: { readonly rows: readonly number[]; readonly columns: readonly number[] };
}

export const cellKey = (row: number, column: number) => `${row}:${column}`;

export interface SheetRowProps {
  readonly controller: TableController;
  readonly events: RowEvents;
  /** The data index of the row and its 1-based row index in the grid. */
  readonly row: number;
  readonly rowIndex: number;
  readonly cells: Row;
  readonly visible: readonly number[];
  readonly columnWidths: readonly number[];
  readonly fileMatches: FileMatches;
  /** Picked as a whole row (row number pressed). */
  readonly lineSelected: boolean;
  readonly reviewed: boolean;
  /** Whole columns picked; the same set for every row. */
  readonly selectedColumns: ReadonlySet<number>;
  /** The columns of the selected range when this row is in it, else null. */
  readonly rangeColumns: ReadonlySet<number> | null;
  readonly activeColumn: number | null;
  readonly editingColumn: number | null;
  readonly handleColumn: number | null;
  /** The fill drag, only for the rows it touches. */
  readonly fill: FillView | null;
}

export const SheetRowView = memo(function SheetRowView(props: SheetRowProps) {
  const { controller, events, row, cells, fill } = props;
  return (
    <div
      className="sheet-row"
      role="row"
      aria-current={props.reviewed ? "true" : undefined}
      aria-rowindex={props.rowIndex}
      aria-selected={props.lineSelected}
      style={{ height: ROW_HEIGHT }}
    >
      {/* Named for assistive tools; the sheet's row-number column is drawn over it. */}
      <div className="sheet-row-number" role="rowheader">
        {row + 1}
      </div>
      {props.visible.map((column) => {
        const cell = { row, column };
        const editing = props.editingColumn === column;
        const selected =
          props.lineSelected ||
          props.selectedColumns.has(column) ||
          (props.rangeColumns?.has(column) ?? false);
        const cellClasses = ["sheet-cell"];
        if (selected) cellClasses.push("selected");
        if (props.activeColumn === column) cellClasses.push("active");
        const hasHandle = props.handleColumn === column && !editing;
        if (hasHandle) cellClasses.push("has-fill-handle");
        if (fill !== null) {
          if (fill.preview.has(cellKey(row, column))) cellClasses.push("fill-preview");
          if (fill.source.rows.includes(row) && fill.source.columns.includes(column)) {
            cellClasses.push("fill-source");
          }
        }
        const value = cells[column];
        const recording = editing ? null : cellRecording(props.fileMatches, value);
        return (
          <div
            key={column}
            role="gridcell"
            aria-selected={selected}
            aria-colindex={column + 2}
            className={cellClasses.join(" ")}
            style={{ width: props.columnWidths[column] }}
            onMouseDown={(event) => events.cellMouseDown(event, cell)}
            onMouseEnter={() => events.cellEnter(cell)}
            onClick={() => events.cellClick(cell, editing)}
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
              value
            )}
            {hasHandle && (
              <div
                className="sheet-fill-handle"
                aria-hidden="true"
                onMouseDown={(event) => events.fillMouseDown(event, cell)}
              />
            )}
          </div>
        );
      })}
    </div>
  );
});

function CellEditor(props: {
  controller: TableController;
  cell: CellRef;
  value: string;
  label: string;
}) {
  const { controller, cell } = props;
  const input = useRef<HTMLInputElement>(null);
  // What was typed lives in the controller's draft until the edit ends: a keystroke draws this
  // field alone, never the row or the sheet.
  const { row, column } = cell;
  const typed = useSyncExternalStore(
    controller.subscribeDraft,
    useCallback(() => controller.draftOf({ row, column }), [controller, row, column]),
  );
  const value = typed ?? props.value;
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
      onBlur={() => controller.leaveEdit(cellEditKey(cell))}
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
