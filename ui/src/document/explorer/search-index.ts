// A tree laid out flat once, depth first, with each file's name already folded, so that a search
// scans arrays instead of walking nodes and folding names at every keystroke; the layout can be
// built in slices of idle time. What a match means is the search filter's; this only makes
// finding it and rebuilding the shown tree cheap.

import type { AudioNode } from "../document-commands";

/**
 * A name lower-cased as the query is. French has no casing rules of its own (only Turkish,
 * Azerbaijani and Lithuanian do), so the default mapping gives the same letters without a
 * locale lookup for each of 100,000 names at every keystroke.
 */
export function foldName(name: string): string {
  return name.toLowerCase();
}

interface Layout {
  readonly nodes: readonly AudioNode[];
  /** For each place, the place after its last descendant (the next place for a file). */
  readonly ends: Int32Array;
  /** Folded file names by place; "" for a directory. */
  readonly folded: readonly string[];
  /** The places of every file, in order. */
  readonly files: Int32Array;
}

/** A directory on the walk's path, with its place and the next child to lay out. */
interface OpenDirectory {
  readonly node: AudioNode;
  readonly place: number;
  next: number;
}

/** Nodes laid out between two looks at the clock. */
const STEPS_PER_CHECK = 512;

export class SearchIndex {
  private laidOut: Layout | null = null;
  // The walk in progress, kept between slices of idle time.
  private readonly nodes: AudioNode[] = [];
  private readonly endList: number[] = [];
  private readonly foldedList: string[] = [];
  private readonly fileList: number[] = [];
  private readonly walk: OpenDirectory[] = [];

  constructor(tree: AudioNode) {
    this.add(tree);
    if (this.walk.length === 0) this.finish();
  }

  /** The whole tree is laid out: a search costs only its scan. */
  get ready(): boolean {
    return this.laidOut !== null;
  }

  /**
   * Lays out more of the tree while `timeLeft` allows, so that a new tree's index can be built
   * in idle time before the first keystroke; answers whether it is complete. A search before
   * then finishes the layout itself.
   */
  prepare(timeLeft: () => boolean): boolean {
    while (this.laidOut === null) {
      for (let step = 0; step < STEPS_PER_CHECK && this.laidOut === null; step += 1) this.step();
      if (this.laidOut === null && !timeLeft()) return false;
    }
    return true;
  }

  /** Places of the files whose folded name contains `query`, among `among` (else every file). */
  matching(query: string, among: Int32Array | null): Int32Array {
    const { folded, files } = this.layout();
    const candidates = among ?? files;
    const found = new Int32Array(candidates.length);
    let count = 0;
    for (const place of candidates) {
      if (folded[place].includes(query)) found[count++] = place;
    }
    return found.slice(0, count);
  }

  /**
   * The tree holding only the files at `matches` and the directories above them, or null when
   * there is none. An untouched directory stays the same object, so what is derived from it can
   * be reused.
   */
  shownTree(matches: Int32Array): AudioNode | null {
    if (matches.length === 0) return null;
    const kept = new Uint8Array(this.layout().nodes.length);
    for (const place of matches) kept[place] = 1;
    return this.keep(0, kept);
  }

  private keep(place: number, kept: Uint8Array): AudioNode | null {
    const { nodes, ends } = this.layout();
    const node = nodes[place];
    if (node.kind === "file") return kept[place] === 1 ? node : null;
    const children: AudioNode[] = [];
    let untouched = true;
    for (let child = place + 1; child < ends[place]; child = ends[child]) {
      const shown =
        nodes[child].kind === "file"
          ? kept[child] === 1
            ? nodes[child]
            : null
          : this.keep(child, kept);
      if (shown === null) untouched = false;
      else {
        children.push(shown);
        if (shown !== nodes[child]) untouched = false;
      }
    }
    if (children.length === 0) return null;
    return untouched ? node : { ...node, children };
  }

  private layout(): Layout {
    this.prepare(() => true);
    return this.laidOut as Layout;
  }

  /** Depth first: a node's place comes before its children's, in the core's order. */
  private add(node: AudioNode): void {
    const place = this.nodes.length;
    this.nodes.push(node);
    this.endList.push(place + 1);
    if (node.kind === "file") {
      this.foldedList.push(foldName(node.name));
      this.fileList.push(place);
      return;
    }
    this.foldedList.push("");
    this.walk.push({ node, place, next: 0 });
  }

  private step(): void {
    const open = this.walk[this.walk.length - 1];
    if (open.next < open.node.children.length) {
      this.add(open.node.children[open.next]);
      open.next += 1;
      return;
    }
    this.walk.pop();
    this.endList[open.place] = this.nodes.length;
    if (this.walk.length === 0) this.finish();
  }

  private finish(): void {
    this.laidOut = {
      nodes: this.nodes,
      ends: Int32Array.from(this.endList),
      folded: this.foldedList,
      files: Int32Array.from(this.fileList),
    };
  }
}
