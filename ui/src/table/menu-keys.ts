// What a key does inside a popup menu: Up and Down move among the enabled items (wrapping at the
// ends), Home and End jump to the first and last, Enter and Space activate, Escape closes; and
// where a long list scrolls to show the item reached. Only indices and positions are decided
// here; focusing the element and running the item belong to the menu's view.

export type MenuKeyAction =
  | { readonly type: "focus"; readonly index: number }
  | { readonly type: "activate"; readonly index: number }
  | { readonly type: "close" };

/** The menu's items by index: how many, and which may be focused and run. */
export interface MenuItems {
  readonly count: number;
  enabled(index: number): boolean;
}

/** The first enabled item from `start` walking by `step`, wrapping once round; −1 when none is. */
function enabledFrom(items: MenuItems, start: number, step: 1 | -1): number {
  const { count } = items;
  for (let walked = 0; walked < count; walked += 1) {
    const index = (((start + step * walked) % count) + count) % count;
    if (items.enabled(index)) return index;
  }
  return -1;
}

function focus(index: number): MenuKeyAction | null {
  return index < 0 ? null : { type: "focus", index };
}

/**
 * The action for `key` with the item at `focused` holding the focus (−1 when none does yet, as
 * right after the menu opened); null for a key the menu leaves alone.
 */
export function menuKeyAction(
  items: MenuItems,
  focused: number,
  key: string,
): MenuKeyAction | null {
  const hasFocus = focused >= 0 && focused < items.count;
  switch (key) {
    case "ArrowDown":
      return focus(enabledFrom(items, hasFocus ? focused + 1 : 0, 1));
    case "ArrowUp":
      return focus(enabledFrom(items, hasFocus ? focused - 1 : items.count - 1, -1));
    case "Home":
      return focus(enabledFrom(items, 0, 1));
    case "End":
      return focus(enabledFrom(items, items.count - 1, -1));
    case "Enter":
    case " ":
      return hasFocus && items.enabled(focused) ? { type: "activate", index: focused } : null;
    case "Escape":
      return { type: "close" };
    default:
      return null;
  }
}

/**
 * Where a scrolled list of items `itemHeightPx` high puts its scroll position so that item
 * `index` is whole in view: the same position when it already is, else the smallest change.
 */
export function scrollToShowItem(
  index: number,
  itemHeightPx: number,
  scrollTopPx: number,
  viewHeightPx: number,
): number {
  const top = index * itemHeightPx;
  const bottom = top + itemHeightPx;
  if (top < scrollTopPx) return top;
  if (bottom > scrollTopPx + viewHeightPx) return Math.max(0, bottom - viewHeightPx);
  return scrollTopPx;
}
