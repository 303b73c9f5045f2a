// What a key does on the explorer's tree, from the rows and the focused row alone: move the
// focus, open or close a directory, or open a file. Applying the answer is the store's job.

import type { AudioNode } from "../document-commands";
import type { ExplorerRow } from "./explorer-rows";

export type TreeKeyAction =
  | { readonly type: "focus"; readonly index: number }
  | { readonly type: "set-expanded"; readonly path: string; readonly expanded: boolean }
  | { readonly type: "open"; readonly node: AudioNode };

function parentIndex(rows: readonly ExplorerRow[], index: number): number | null {
  const depth = rows[index].depth;
  for (let i = index - 1; i >= 0; i -= 1) {
    if (rows[i].depth < depth) return i;
  }
  return null;
}

/**
 * The action for `key` with row `focused` focused (−1 when none is), or null when the key means
 * nothing there. `canToggle` is false while a search shows every directory open.
 */
export function treeKeyAction(
  rows: readonly ExplorerRow[],
  focused: number,
  key: string,
  canToggle: boolean,
): TreeKeyAction | null {
  if (rows.length === 0) return null;
  const last = rows.length - 1;
  if (focused < 0 || focused > last) {
    // Without a focused row the first arrow press lands on an edge.
    if (key === "ArrowDown" || key === "Home" || key === "ArrowRight") {
      return { type: "focus", index: 0 };
    }
    if (key === "ArrowUp" || key === "End") return { type: "focus", index: last };
    return null;
  }
  const row = rows[focused];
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
      const parent = parentIndex(rows, focused);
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
