// The header's sort indicator and the header menu: sorting, clearing the sort, hiding the column
// and one check box per distinct value of the column, reached with the pointer or the arrow
// keys. The controller decides what each item does; the keys' meaning is the menu-keys module's.

import {
  Fragment,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import type { TranslationKey } from "../i18n/en";
import { useLocalization } from "../i18n/localization-context";
import { menuKeyAction, scrollToShowItem } from "./menu-keys";
import { isValueTicked, sortPriority, type SortEntry } from "./row-order";
import type { ColumnMenu, TableController, TableState } from "./table-controller";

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
  const menu = props.state.columnMenu;
  if (menu === null) return null;
  // A menu opened on another column starts afresh, with its first item focused.
  return <OpenColumnMenu key={menu.column} {...props} menu={menu} />;
}

/** The id of a header's menu button, where the focus goes back when its menu closes. */
export function columnButtonId(column: number): string {
  return `table-column-button-${column}`;
}

const COLUMN_MENU_ATTRIBUTE = "data-column-menu";

/** Keys pressed inside the header menu are the menu's own, not the sheet's. */
export function isInColumnMenu(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(`[${COLUMN_MENU_ATTRIBUTE}]`) !== null;
}

interface MenuAction {
  readonly label: string;
  readonly enabled: boolean;
  readonly run: () => void;
}

/** Where the separator stands: after the three sort items. */
const SORT_ITEMS = 3;

/** Roving focus: the focused item alone is in the tab order and holds the page's focus. */
interface ItemFocus {
  readonly focused: boolean;
  readonly onFocus: () => void;
}

function OpenColumnMenu(props: {
  controller: TableController;
  state: TableState;
  menu: ColumnMenu;
}) {
  const { t } = useLocalization();
  const { controller, state, menu } = props;
  const { column } = menu;
  const menuRef = useRef<HTMLDivElement>(null);
  const [focused, setFocused] = useState(0);
  const header = state.doc.headers[column] ?? "";
  const name = header === "" ? t("table.defaultColumnName", { index: column + 1 }) : header;
  const sorted = sortPriority(state.sort, column) !== null;
  const values = controller.valuesForColumn(column);
  const item = (key: TranslationKey, enabled: boolean, run: () => void): MenuAction => ({
    label: t(key),
    enabled,
    run,
  });
  const actions: readonly MenuAction[] = [
    item("table.filter.sortAsc", true, () => controller.sortColumn(column, "asc")),
    item("table.filter.sortDesc", true, () => controller.sortColumn(column, "desc")),
    item("table.filter.clearSort", sorted, () => controller.clearColumnSort(column)),
    item("table.filter.hideColumn", true, () => controller.hideColumn(column)),
    item("table.filter.showAll", true, () => controller.showAllModalities(column)),
    item("table.filter.hideAll", true, () => controller.hideAllColumnValues(column)),
  ];
  const ticked = (value: string) => isValueTicked(state.filters, column, value);
  const toggle = (value: string) => controller.setColumnFilter(column, value, !ticked(value));
  const items = {
    count: actions.length + values.length,
    enabled: (index: number) => index >= actions.length || actions[index].enabled,
  };
  const itemFocus = (index: number): ItemFocus => ({
    focused: index === focused,
    onFocus: () => setFocused(index),
  });

  // However the menu closes, a focus that was inside it goes back to the header's button, so a
  // keyboard user carries on from where the menu was opened.
  useLayoutEffect(() => {
    const element = menuRef.current;
    return () => {
      if (element?.contains(document.activeElement)) {
        document.getElementById(columnButtonId(column))?.focus();
      }
    };
  }, [column]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const action = menuKeyAction(items, focused, event.key);
    if (action === null) return;
    // Handled here alone: a button's own Enter or Space would run it a second time.
    event.preventDefault();
    event.stopPropagation();
    if (action.type === "focus") setFocused(action.index);
    else if (action.type === "close") controller.closeMenus();
    else if (action.index < actions.length) actions[action.index].run();
    else toggle(values[action.index - actions.length]);
  };

  return (
    <div
      ref={menuRef}
      className="table-menu table-column-menu"
      role="menu"
      aria-label={t("table.columnMenu", { name })}
      data-table-region
      {...{ [COLUMN_MENU_ATTRIBUTE]: "" }}
      style={{ left: menu.x, top: menu.y }}
      onKeyDown={onKeyDown}
    >
      {actions.map((action, index) => (
        <Fragment key={index}>
          {index === SORT_ITEMS && <hr role="separator" />}
          <MenuButton {...itemFocus(index)} disabled={!action.enabled} onClick={action.run}>
            {action.label}
          </MenuButton>
        </Fragment>
      ))}
      <FilterValues
        values={values}
        ticked={ticked}
        onToggle={toggle}
        focusedValue={focused >= actions.length ? focused - actions.length : null}
        itemFocus={(valueIndex) => itemFocus(actions.length + valueIndex)}
      />
    </div>
  );
}

/** An item element that takes the page's focus when it becomes (or is drawn as) the focused one. */
function useFocusWhen<T extends HTMLElement>(focused: boolean) {
  const ref = useRef<T>(null);
  useLayoutEffect(() => {
    if (focused) ref.current?.focus();
  }, [focused]);
  return ref;
}

function MenuButton(
  props: ItemFocus & { disabled: boolean; onClick: () => void; children: ReactNode },
) {
  const ref = useFocusWhen<HTMLButtonElement>(props.focused);
  return (
    <button
      ref={ref}
      type="button"
      role="menuitem"
      tabIndex={props.focused ? 0 : -1}
      disabled={props.disabled}
      onFocus={props.onFocus}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

const VALUE_HEIGHT = 24;
const VALUES_SHOWN = 9;

/**
 * One check box item per value. A file-name column can hold 100,000 values, so only those near
 * the list's scroll position exist in the page; a value reached with the keys is scrolled into
 * the list first, so that it exists when it takes the focus.
 */
function FilterValues(props: {
  values: readonly string[];
  ticked: (value: string) => boolean;
  onToggle: (value: string) => void;
  focusedValue: number | null;
  itemFocus: (valueIndex: number) => ItemFocus;
}) {
  const { t } = useLocalization();
  const listRef = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ scrollTop: 0, revealed: null as number | null });
  const { values, focusedValue } = props;
  if (focusedValue !== view.revealed) {
    const scrollTop =
      focusedValue === null
        ? view.scrollTop
        : scrollToShowItem(focusedValue, VALUE_HEIGHT, view.scrollTop, VALUES_SHOWN * VALUE_HEIGHT);
    setView({ scrollTop, revealed: focusedValue });
  }
  useLayoutEffect(() => {
    const list = listRef.current;
    if (list !== null && Math.abs(list.scrollTop - view.scrollTop) >= 1) {
      list.scrollTop = view.scrollTop;
    }
  }, [view.scrollTop]);
  const first = Math.max(0, Math.floor(view.scrollTop / VALUE_HEIGHT) - VALUES_SHOWN);
  const last = Math.min(values.length, first + 3 * VALUES_SHOWN);
  return (
    <div
      ref={listRef}
      className="table-filter-values"
      role="group"
      aria-label={t("table.filter.values")}
      style={{ maxHeight: VALUES_SHOWN * VALUE_HEIGHT }}
      onScroll={(event) => {
        const scrollTop = event.currentTarget.scrollTop;
        setView((current) => ({ ...current, scrollTop }));
      }}
    >
      <div style={{ height: first * VALUE_HEIGHT }} />
      {values.slice(first, last).map((value, offset) => (
        <FilterValue
          key={value}
          {...props.itemFocus(first + offset)}
          label={value === "" ? t("table.filter.emptyValue") : value}
          ticked={props.ticked(value)}
          onToggle={() => props.onToggle(value)}
        />
      ))}
      <div style={{ height: (values.length - last) * VALUE_HEIGHT }} />
    </div>
  );
}

function FilterValue(props: ItemFocus & { label: string; ticked: boolean; onToggle: () => void }) {
  const ref = useFocusWhen<HTMLDivElement>(props.focused);
  return (
    <div
      ref={ref}
      role="menuitemcheckbox"
      aria-checked={props.ticked}
      tabIndex={props.focused ? 0 : -1}
      style={{ height: VALUE_HEIGHT }}
      onFocus={props.onFocus}
      onClick={props.onToggle}
    >
      {props.label}
    </div>
  );
}
