// The explorer panel's width: the stored text read back, the [260, 520] px bounds, and the width
// a resize drag gives. Reading and writing storage is the panel store's job.

export const MIN_SIDEBAR_WIDTH_PX = 260;
export const MAX_SIDEBAR_WIDTH_PX = 520;
export const DEFAULT_SIDEBAR_WIDTH_PX = 260;

export function clampSidebarWidth(width: number): number {
  if (!Number.isFinite(width)) return DEFAULT_SIDEBAR_WIDTH_PX;
  return Math.min(MAX_SIDEBAR_WIDTH_PX, Math.max(MIN_SIDEBAR_WIDTH_PX, width));
}

/** The stored width, clamped; anything that is not a number gives the default. */
export function parseStoredWidth(text: string | null): number {
  if (text === null || text.trim() === "") return DEFAULT_SIDEBAR_WIDTH_PX;
  const value = Number(text);
  return Number.isFinite(value) ? clampSidebarWidth(value) : DEFAULT_SIDEBAR_WIDTH_PX;
}

export interface ResizeDrag {
  readonly startX: number;
  readonly startWidth: number;
}

export function draggedWidth(drag: ResizeDrag, pointerX: number): number {
  return clampSidebarWidth(drag.startWidth + (pointerX - drag.startX));
}
