// Where the graph context menu goes: at the pointer, kept inside the window with an 8-pixel
// margin for a menu up to 280 pixels wide and 390 high. It does not measure the menu.

const MARGIN = 8;
const MENU_WIDTH = 280;
const MENU_HEIGHT = 390;

export interface ContextMenuPosition {
  readonly left: number;
  readonly top: number;
}

export function placeContextMenu(
  x: number,
  y: number,
  windowWidth: number,
  windowHeight: number,
): ContextMenuPosition {
  return {
    left: Math.max(MARGIN, Math.min(x, windowWidth - MENU_WIDTH)),
    top: Math.max(MARGIN, Math.min(y, windowHeight - MENU_HEIGHT)),
  };
}
