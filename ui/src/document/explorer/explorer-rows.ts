// The explorer's lines: the (filtered) tree walked depth first into the rows the list draws, and
// the directory paths a new tree starts with open. Rows are plain values; drawing is elsewhere.

import type { AudioNode } from "../document-commands";

export interface ExplorerRow {
  /** 0 for the root. */
  readonly depth: number;
  /** For a directory: its children are shown. Always false for a file. */
  readonly expanded: boolean;
  readonly node: AudioNode;
  /** 1-based place among its parent's children, and their number (1 and 1 for the root). */
  readonly position: number;
  readonly siblingCount: number;
}

/** Every directory path of the tree, root included: how a new tree is shown. */
export function allDirectoryPaths(tree: AudioNode): Set<string> {
  const paths = new Set<string>();
  const visit = (node: AudioNode) => {
    if (node.kind !== "directory") return;
    paths.add(node.path);
    node.children.forEach(visit);
  };
  visit(tree);
  return paths;
}

/**
 * The rows of `tree`. While a query is active every directory counts as open, whatever the
 * user's expanded set says; the set itself is only read.
 */
export function buildRows(
  tree: AudioNode | null,
  expanded: ReadonlySet<string>,
  queryActive: boolean,
): ExplorerRow[] {
  const rows: ExplorerRow[] = [];
  if (tree === null) return rows;
  const visit = (node: AudioNode, depth: number, position: number, siblingCount: number) => {
    const open = node.kind === "directory" && (queryActive || expanded.has(node.path));
    rows.push({ depth, expanded: open, node, position, siblingCount });
    if (!open) return;
    const count = node.children.length;
    node.children.forEach((child, index) => visit(child, depth + 1, index + 1, count));
  };
  visit(tree, 0, 1, 1);
  return rows;
}

/** The directory paths from the root down to the file's parent, or null when it is not in the tree. */
export function ancestorPaths(tree: AudioNode, filePath: string): string[] | null {
  const trail: string[] = [];
  const find = (node: AudioNode): boolean => {
    if (node.kind === "file") return node.path === filePath;
    trail.push(node.path);
    if (node.children.some(find)) return true;
    trail.pop();
    return false;
  };
  return find(tree) ? trail : null;
}
