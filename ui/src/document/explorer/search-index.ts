// A tree laid out flat once, depth first, with each file's name already folded, so that a search
// scans arrays instead of walking nodes and folding names at every keystroke. What a match means
// is the search filter's; this only makes finding it and rebuilding the shown tree cheap.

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

export class SearchIndex {
  private laidOut: Layout | null = null;

  constructor(private readonly tree: AudioNode) {}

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
    if (this.laidOut !== null) return this.laidOut;
    const nodes: AudioNode[] = [];
    const endList: number[] = [];
    const folded: string[] = [];
    const files: number[] = [];
    const visit = (node: AudioNode) => {
      const place = nodes.length;
      nodes.push(node);
      endList.push(place + 1);
      if (node.kind === "file") {
        folded.push(foldName(node.name));
        files.push(place);
        return;
      }
      folded.push("");
      node.children.forEach(visit);
      endList[place] = nodes.length;
    };
    visit(this.tree);
    this.laidOut = { nodes, ends: Int32Array.from(endList), folded, files: Int32Array.from(files) };
    return this.laidOut;
  }
}
