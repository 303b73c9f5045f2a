// The menu bar's open/closed state as pure transitions: which top-level menu is open, which
// submenu, and which item has the keyboard focus. Running an item is the view's business.

export const MENU_NAMES = [
  "file",
  "edit",
  "graphs",
  "sounds",
  "tools",
  "settings",
  "help",
] as const;
export type MenuName = (typeof MENU_NAMES)[number];
export type SubmenuName = "rate" | "quick-settings" | "language";

export interface MenuState {
  readonly open: MenuName | null;
  /** One submenu at a time across the whole bar. */
  readonly submenu: SubmenuName | null;
  /** Index of the focused item in the open menu, −1 for none. */
  readonly focus: number;
}

export const CLOSED_MENUS: MenuState = { open: null, submenu: null, focus: -1 };

export type MenuEvent =
  | { readonly type: "click-label"; readonly menu: MenuName }
  | { readonly type: "hover-label"; readonly menu: MenuName }
  | { readonly type: "toggle-submenu"; readonly submenu: SubmenuName }
  | { readonly type: "focus-item"; readonly index: number }
  | { readonly type: "close" };

export function menuTransition(state: MenuState, event: MenuEvent): MenuState {
  switch (event.type) {
    case "click-label":
      return state.open === event.menu
        ? CLOSED_MENUS
        : { open: event.menu, submenu: null, focus: -1 };
    case "hover-label":
      // Hovering opens nothing while the bar is closed.
      if (state.open === null || state.open === event.menu) return state;
      return { open: event.menu, submenu: null, focus: -1 };
    case "toggle-submenu":
      if (state.open === null) return state;
      return { ...state, submenu: state.submenu === event.submenu ? null : event.submenu };
    case "focus-item":
      return state.open === null ? state : { ...state, focus: event.index };
    case "close":
      return state.open === null && state.submenu === null ? state : CLOSED_MENUS;
  }
}

export type MenuKeyResult =
  | { readonly kind: "ignored" }
  | { readonly kind: "moved"; readonly state: MenuState }
  | { readonly kind: "run"; readonly index: number };

/**
 * A key pressed while a menu is open. `enabled` lists the open menu's items in order (separators
 * count as disabled). Escape closes a submenu before the menu; with nothing open every key is
 * left to the window's own bindings.
 */
export function menuKey(state: MenuState, key: string, enabled: readonly boolean[]): MenuKeyResult {
  if (state.open === null) return { kind: "ignored" };
  switch (key) {
    case "Escape":
      return {
        kind: "moved",
        state: state.submenu !== null ? { ...state, submenu: null } : CLOSED_MENUS,
      };
    case "ArrowDown":
    case "ArrowUp": {
      const focus = nextEnabled(enabled, state.focus, key === "ArrowDown" ? 1 : -1);
      return { kind: "moved", state: { ...state, focus } };
    }
    case "ArrowLeft":
    case "ArrowRight": {
      const at = MENU_NAMES.indexOf(state.open);
      const step = key === "ArrowRight" ? 1 : -1;
      const open = MENU_NAMES[(at + step + MENU_NAMES.length) % MENU_NAMES.length];
      return { kind: "moved", state: { open, submenu: null, focus: -1 } };
    }
    case "Enter":
    case " ":
      return enabled[state.focus] === true
        ? { kind: "run", index: state.focus }
        : { kind: "moved", state };
    default:
      return { kind: "ignored" };
  }
}

export type ContextMenuKeyResult =
  | { readonly kind: "ignored" }
  | { readonly kind: "close" }
  | { readonly kind: "focus"; readonly index: number }
  | { readonly kind: "run"; readonly index: number };

/**
 * A key pressed while the graph context menu is open, with `focus` the focused item (−1 for
 * none) and `enabled` its items in order. Escape closes it before the window's bindings see it.
 */
export function contextMenuKey(
  focus: number,
  key: string,
  enabled: readonly boolean[],
): ContextMenuKeyResult {
  switch (key) {
    case "Escape":
      return { kind: "close" };
    case "ArrowDown":
    case "ArrowUp":
      return { kind: "focus", index: nextEnabled(enabled, focus, key === "ArrowDown" ? 1 : -1) };
    case "Enter":
    case " ":
      return enabled[focus] === true
        ? { kind: "run", index: focus }
        : { kind: "focus", index: focus };
    default:
      return { kind: "ignored" };
  }
}

/** The next enabled index from `from` in `step` direction, wrapping; `from` when none is. */
function nextEnabled(enabled: readonly boolean[], from: number, step: 1 | -1): number {
  const count = enabled.length;
  if (count === 0) return -1;
  let index = from < 0 && step < 0 ? count : from;
  for (let tried = 0; tried < count; tried += 1) {
    index = (index + step + count) % count;
    if (enabled[index]) return index;
  }
  return from;
}
