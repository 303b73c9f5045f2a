// What a key does on the explorer's tree, from the rows and the focused row alone: move the
// focus, open or close a directory, or open a file. Applying the answer is the store's job.

import type { AudioNode } from "../document-commands";
import type { ExplorerRows } from "./explorer-rows";

export type TreeKeyAction =
  | { readonly type: "focus"; readonly index: number }
  | { readonly type: "set-expanded"; readonly path: string; readonly expanded: boolean }
  | { readonly type: "open"; readonly node: AudioNode };

/**
 * The action for `key` with row `focused` focused (−1 when none is), or null when the key means
 * nothing there. `canToggle` is false while a search shows every directory open.
 */
export function treeKeyAction(
  rows: ExplorerRows,
  focused: number,
  key: string,
  canToggle: boolean,
): TreeKeyAction | null {
  if (rows.count === 0) return null;
  const last = rows.count - 1;
  if (focused < 0 || focused > last) {
    // Without a focused row the first arrow press lands on an edge.
    if (key === "ArrowDown" || key === "Home" || key === "ArrowRight") {
      return { type: "focus", index: 0 };
    }
    if (key === "ArrowUp" || key === "End") return { type: "focus", index: last };
    return null;
  }
  const row = rows.row(focused);
  const isDirectory = row.node.kind === "directory";
  switch (key) {
    case "ArrowDown":
      return focused < last ? { type: "focus", index: focused + 1 } : null;
    case "ArrowUp":
      return focused > 0 ? { type: "focus", index: focused - 1 } : null;
    case "Home":
      return focused > 0 ? { type: "focus", index: 0 } : null;
    case "End":
      return focused < last ? { type: "focus", index: last } : null;
    case "ArrowRight":
      if (!isDirectory) return null;
      if (!row.expanded) {
        return canToggle ? { type: "set-expanded", path: row.node.path, expanded: true } : null;
      }
      return row.node.children.length > 0 ? { type: "focus", index: focused + 1 } : null;
    case "ArrowLeft": {
      if (isDirectory && row.expanded && canToggle) {
        return { type: "set-expanded", path: row.node.path, expanded: false };
      }
      const parent = rows.parentOf(focused);
      return parent === null ? null : { type: "focus", index: parent };
    }
    case "Enter":
      if (!isDirectory) return { type: "open", node: row.node };
      return canToggle
        ? { type: "set-expanded", path: row.node.path, expanded: !row.expanded }
        : null;
    default:
      return null;
  }
}
