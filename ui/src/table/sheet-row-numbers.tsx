// The row numbers as drawn and pressed: one column pinned to the left edge for the whole block of
// rows in the page, so the browser keeps a single element in place while the grid scrolls
// sideways instead of one per row. Each row keeps its own row header for assistive tools; this
// column lies over those headers and is hidden from the accessibility tree.

import { memo } from "react";
import type { RowEvents } from "./sheet-row-view";

export const SheetRowNumbers = memo(function SheetRowNumbers(props: {
  /** The data indices of the rows in the page, in display order. */
  readonly rows: readonly number[];
  readonly events: RowEvents;
  readonly selectedRows: ReadonlySet<number>;
  readonly activeRow: number;
  readonly reviewedRow: number | null;
}) {
  const { events } = props;
  return (
    <div className="sheet-gutter" aria-hidden="true">
      {props.rows.map((row) => {
        const classes = ["sheet-gutter-number"];
        if (props.selectedRows.has(row) || props.activeRow === row) classes.push("highlighted");
        if (props.reviewedRow === row) classes.push("reviewed");
        return (
          <div
            key={row}
            className={classes.join(" ")}
            onMouseDown={(event) => events.lineMouseDown(event, "row", row)}
            onMouseEnter={() => events.lineEnter("row", row)}
            onContextMenu={(event) => events.lineMenu(event, "row", row)}
          >
            {row + 1}
          </div>
        );
      })}
    </div>
  );
});
