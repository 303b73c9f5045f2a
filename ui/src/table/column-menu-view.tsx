// The header's sort indicator and the header menu: sorting, clearing the sort, hiding the column
// and one check box per distinct value of the column. The controller decides what each does.

import { useState } from "react";
import { useLocalization } from "../i18n/localization-context";
import { isValueTicked, sortPriority, type SortEntry } from "./row-order";
import type { TableController, TableState } from "./table-controller";

/** "▾" for an unsorted column, else the direction's arrow and the priority in superscript. */
export function SortIndicator(props: { sort: readonly SortEntry[]; column: number }) {
  const sorted = sortPriority(props.sort, props.column);
  if (sorted === null) return <span aria-hidden="true">▾</span>;
  return (
    <span aria-hidden="true">
      {sorted.direction === "asc" ? "↑" : "↓"}
      <sup>{sorted.priority}</sup>
    </span>
  );
}

/** The header button's accessible name: the column, and its sort when it has one. */
export function useColumnButtonLabel(sort: readonly SortEntry[]) {
  const { t } = useLocalization();
  return (column: number, name: string): string => {
    const sorted = sortPriority(sort, column);
    const base = t("table.columnMenu", { name });
    if (sorted === null) return base;
    const key = sorted.direction === "asc" ? "table.sortedAscending" : "table.sortedDescending";
    return `${base}, ${t(key, { priority: sorted.priority })}`;
  };
}

export function ColumnMenuView(props: { controller: TableController; state: TableState }) {
  const { t } = useLocalization();
  const { controller, state } = props;
  const menu = state.columnMenu;
  if (menu === null) return null;
  const { column } = menu;
  const header = state.doc.headers[column] ?? "";
  const name = header === "" ? t("table.defaultColumnName", { index: column + 1 }) : header;
  const sorted = sortPriority(state.sort, column) !== null;
  const values = controller.valuesForColumn(column);
  return (
    <div
      className="table-menu table-column-menu"
      role="menu"
      aria-label={t("table.columnMenu", { name })}
      data-table-region
      style={{ left: menu.x, top: menu.y }}
    >
      <button type="button" role="menuitem" onClick={() => controller.sortColumn(column, "asc")}>
        {t("table.filter.sortAsc")}
      </button>
      <button type="button" role="menuitem" onClick={() => controller.sortColumn(column, "desc")}>
        {t("table.filter.sortDesc")}
      </button>
      <button
        type="button"
        role="menuitem"
        disabled={!sorted}
        onClick={() => controller.clearColumnSort(column)}
      >
        {t("table.filter.clearSort")}
      </button>
      <hr role="separator" />
      <button type="button" role="menuitem" onClick={() => controller.hideColumn(column)}>
        {t("table.filter.hideColumn")}
      </button>
      <button type="button" role="menuitem" onClick={() => controller.showAllModalities(column)}>
        {t("table.filter.showAll")}
      </button>
      <button type="button" role="menuitem" onClick={() => controller.hideAllColumnValues(column)}>
        {t("table.filter.hideAll")}
      </button>
      <FilterValues
        values={values}
        ticked={(value) => isValueTicked(state.filters, column, value)}
        onChange={(value, ticked) => controller.setColumnFilter(column, value, ticked)}
      />
    </div>
  );
}

const VALUE_HEIGHT = 24;
const VALUES_SHOWN = 9;

/**
 * One check box per value. A file-name column can hold 100,000 values, so only those near the
 * list's scroll position exist in the page.
 */
function FilterValues(props: {
  values: readonly string[];
  ticked: (value: string) => boolean;
  onChange: (value: string, ticked: boolean) => void;
}) {
  const { t } = useLocalization();
  const [scrollTop, setScrollTop] = useState(0);
  const { values } = props;
  const first = Math.max(0, Math.floor(scrollTop / VALUE_HEIGHT) - VALUES_SHOWN);
  const last = Math.min(values.length, first + 3 * VALUES_SHOWN);
  return (
    <div
      className="table-filter-values"
      role="group"
      aria-label={t("table.filter.values")}
      style={{ maxHeight: VALUES_SHOWN * VALUE_HEIGHT }}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
    >
      <div style={{ height: first * VALUE_HEIGHT }} />
      {values.slice(first, last).map((value) => (
        <label key={value} style={{ height: VALUE_HEIGHT }}>
          <input
            type="checkbox"
            checked={props.ticked(value)}
            onChange={(event) => props.onChange(value, event.target.checked)}
          />
          {value === "" ? t("table.filter.emptyValue") : value}
        </label>
      ))}
      <div style={{ height: (values.length - last) * VALUE_HEIGHT }} />
    </div>
  );
}
