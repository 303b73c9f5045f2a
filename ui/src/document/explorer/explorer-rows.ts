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
 * The list's rows. A night of recordings gives 100,000 of them and the list shows forty, so only
 * the number of rows each shown directory spans is counted up front; a row is found by walking
 * down from the root when it is read.
 */
export class ExplorerRows {
  /** Rows spanned by each directory walked, itself included (1 when it is closed). */
  private readonly spans = new Map<AudioNode, number>();
  readonly count: number;

  /**
   * `knownSpan`, when given, answers the span of some directories at once (those of a tree
   * already measured); it must agree with `isOpen`.
   */
  constructor(
    private readonly isOpen: (directory: AudioNode) => boolean,
    private readonly root: AudioNode | null,
    private readonly knownSpan: (directory: AudioNode) => number | undefined = () => undefined,
  ) {
    this.count = root === null ? 0 : this.measure(root);
  }

  row(index: number): ExplorerRow {
    const { node, depth, position, siblingCount } = this.locate(index);
    return {
      depth,
      expanded: node.kind === "directory" && this.isOpen(node),
      node,
      position,
      siblingCount,
    };
  }

  /** The row of the directory holding row `index`, or null for the root. */
  parentOf(index: number): number | null {
    if (index < 0 || index >= this.count) return null;
    const parent = this.locate(index).parent;
    return parent < 0 ? null : parent;
  }

  /** The row showing `path`, −1 when none does. */
  indexOf(path: string): number {
    let node = this.root;
    let start = 0;
    while (node !== null && node.path !== path) {
      const inside = node.path.endsWith("/") ? node.path : `${node.path}/`;
      if (node.kind !== "directory" || !path.startsWith(inside) || !this.isOpen(node)) return -1;
      let offset = start + 1;
      let next: AudioNode | null = null;
      for (const child of node.children) {
        if (child.path === path || path.startsWith(child.path + "/")) {
          next = child;
          break;
        }
        offset += this.span(child);
      }
      node = next;
      start = offset;
    }
    return node === null ? -1 : start;
  }

  private measure(node: AudioNode): number {
    if (node.kind !== "directory") return 1;
    const known = this.knownSpan(node);
    if (known !== undefined) return known;
    let span = 1;
    if (this.isOpen(node)) {
      for (const child of node.children)
        span += child.kind === "directory" ? this.measure(child) : 1;
    }
    this.spans.set(node, span);
    return span;
  }

  private span(node: AudioNode): number {
    return node.kind === "directory" ? (this.spans.get(node) ?? this.knownSpan(node) ?? 1) : 1;
  }

  /** Row `index` and where it sits: the walk goes down through the directories spanning it. */
  private locate(index: number) {
    const root = this.root;
    if (root === null || index < 0 || index >= this.count) {
      throw new RangeError(`explorer row ${index} of ${this.count}`);
    }
    let node = root;
    let start = 0;
    let depth = 0;
    let parent = -1;
    let position = 1;
    let siblingCount = 1;
    while (start !== index) {
      const children = node.children;
      let offset = start + 1;
      let place: number;
      if (this.span(node) === children.length + 1) {
        // Every child is one row (files, closed or empty directories): no need to count.
        place = index - offset;
        offset = index;
      } else {
        place = 0;
        for (let size = this.span(children[0]); index >= offset + size;) {
          offset += size;
          place += 1;
          size = this.span(children[place]);
        }
      }
      parent = start;
      siblingCount = children.length;
      position = place + 1;
      node = children[place];
      start = offset;
      depth += 1;
    }
    return { node, depth, parent, position, siblingCount };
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
 * user's expanded set says; the set itself is only read. `openSpan` may answer, for directories
 * it knows, the rows they span with every directory open: a search then measures only the
 * directories it changed.
 */
export function buildRows(
  tree: AudioNode | null,
  expanded: ReadonlySet<string>,
  queryActive: boolean,
  openSpan?: (directory: AudioNode) => number | undefined,
): ExplorerRows {
  if (queryActive) return new ExplorerRows(() => true, tree, openSpan);
  return new ExplorerRows((directory) => expanded.has(directory.path), tree);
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
