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

/**
 * The list's rows. A night of recordings gives 100,000 of them and the list shows forty, so the
 * walk keeps flat arrays and a row record is made only when one is read.
 */
export class ExplorerRows {
  private readonly nodes: AudioNode[] = [];
  private readonly depths: number[] = [];
  private readonly parents: number[] = [];
  private readonly positions: number[] = [];
  private lastFound: { path: string; index: number } | null = null;

  constructor(
    private readonly isOpen: (directory: AudioNode) => boolean,
    tree: AudioNode | null,
  ) {
    if (tree === null) return;
    if (tree.kind === "directory") this.walk(tree, 0, -1, 1);
    else this.add(tree, 0, -1, 1);
  }

  get count(): number {
    return this.nodes.length;
  }

  row(index: number): ExplorerRow {
    const node = this.nodes[index];
    const parent = this.parents[index];
    return {
      depth: this.depths[index],
      expanded: node.kind === "directory" && this.isOpen(node),
      node,
      position: this.positions[index],
      siblingCount: parent < 0 ? 1 : this.nodes[parent].children.length,
    };
  }

  /** The row of the directory holding row `index`, or null for the root. */
  parentOf(index: number): number | null {
    const parent = this.parents[index];
    return parent === undefined || parent < 0 ? null : parent;
  }

  /** The row showing `path`, −1 when none does. */
  indexOf(path: string): number {
    if (this.lastFound?.path === path) return this.lastFound.index;
    const index = this.nodes.findIndex((node) => node.path === path);
    this.lastFound = { path, index };
    return index;
  }

  private add(node: AudioNode, depth: number, parent: number, position: number): number {
    this.nodes.push(node);
    this.depths.push(depth);
    this.parents.push(parent);
    this.positions.push(position);
    return this.nodes.length - 1;
  }

  private walk(directory: AudioNode, depth: number, parent: number, position: number): void {
    const index = this.add(directory, depth, parent, position);
    if (!this.isOpen(directory)) return;
    const children = directory.children;
    for (let i = 0; i < children.length; i += 1) {
      const child = children[i];
      if (child.kind === "directory") this.walk(child, depth + 1, index, i + 1);
      else this.add(child, depth + 1, index, i + 1);
    }
  }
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
): ExplorerRows {
  return new ExplorerRows(
    queryActive ? () => true : (directory) => expanded.has(directory.path),
    tree,
  );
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
