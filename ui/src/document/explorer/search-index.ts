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
  /** Every folded file name in order, each followed by the separator: one text to scan. */
  readonly names: string;
  /** Where each file's name starts in `names`, and the length of `names` last. */
  readonly nameStarts: Int32Array;
  /** For each place, the files at or below it. */
  readonly fileCounts: Int32Array;
  /**
   * For each directory's place, 1 when some directory at or below it holds no file: a search
   * drops that one, so even a search keeping every file changes the directory.
   */
  readonly losesDirectory: Uint8Array;
  /** Directories by node, to their places. */
  readonly directoryPlaces: ReadonlyMap<AudioNode, number>;
}

/** A directory on the walk's path, with its place and the next child to lay out. */
interface OpenDirectory {
  readonly node: AudioNode;
  readonly place: number;
  /** Files laid out before it, so that its own count is known when it closes. */
  readonly filesBefore: number;
  next: number;
  losesDirectory: boolean;
}

/** Ends each name in the one text scanned; no file name holds it. */
const NAME_END = "\0";

/**
 * A search narrowing an earlier result tests its candidates one by one when they are fewer than
 * this share of all files; otherwise one scan of every name, done natively, costs less.
 */
const NARROWING_SHARE = 1 / 4;

/** Nodes laid out between two looks at the clock. */
const STEPS_PER_CHECK = 512;

export class SearchIndex {
  private laidOut: Layout | null = null;
  // The walk in progress, kept between slices of idle time.
  private readonly nodes: AudioNode[] = [];
  private readonly endList: number[] = [];
  private readonly foldedList: string[] = [];
  private readonly fileList: number[] = [];
  private readonly fileCountList: number[] = [];
  private readonly losesList: number[] = [];
  private readonly directoryPlaces = new Map<AudioNode, number>();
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

  /**
   * Places of the files whose folded name contains `query` (not empty), in order. `among`, when
   * given, holds the matches of a query that `query` contains, so every match is among them.
   */
  matching(query: string, among: Int32Array | null): Int32Array {
    const layout = this.layout();
    const { folded, files } = layout;
    const narrow = among !== null && among.length < files.length * NARROWING_SHARE;
    if (!narrow && !query.includes(NAME_END)) return this.scanNames(query, layout);
    const candidates = among ?? files;
    const found = new Int32Array(candidates.length);
    let count = 0;
    for (const place of candidates) {
      if (folded[place].includes(query)) found[count++] = place;
    }
    return found.slice(0, count);
  }

  /** `matching` over every name at once: the engine's own search finds each next match. */
  private scanNames(query: string, { files, names, nameStarts }: Layout): Int32Array {
    const found = new Int32Array(files.length);
    let count = 0;
    let file = 0;
    for (let at = names.indexOf(query); at >= 0; at = names.indexOf(query, nameStarts[file])) {
      while (nameStarts[file + 1] <= at) file += 1;
      found[count++] = files[file];
      // A second match in the same name adds nothing: go on from the next name.
      file += 1;
      if (file === files.length) break;
    }
    return found.slice(0, count);
  }

  /**
   * The tree holding only the files at `matches` (in place order, as `matching` gives them) and
   * the directories above them, or null when there is none. An untouched directory stays the
   * same object, so what is derived from it can be reused. The walk goes down only into
   * directories where some files matched and others did not, so its cost follows the matches and
   * the directories, not the whole tree.
   */
  shownTree(matches: Int32Array): AudioNode | null {
    const cursor = { next: 0 };
    return this.keep(0, matches, cursor, this.layout());
  }

  /**
   * The rows `node` spans when every directory is open, when it is a node of this tree (any
   * node of a tree the search left untouched); undefined for a directory the search made.
   */
  openSpan(node: AudioNode): number | undefined {
    if (node.kind === "file") return 1;
    const layout = this.layout();
    const place = layout.directoryPlaces.get(node);
    return place === undefined ? undefined : layout.ends[place] - place;
  }

  /** The kept part of the subtree at `place`; `cursor.next` is the first match not yet placed. */
  private keep(
    place: number,
    matches: Int32Array,
    cursor: { next: number },
    layout: Layout,
  ): AudioNode | null {
    const { nodes, ends, fileCounts, losesDirectory } = layout;
    const end = ends[place];
    const first = cursor.next;
    if (first >= matches.length || matches[first] >= end) return null;
    const node = nodes[place];
    if (node.kind === "file") {
      cursor.next += 1;
      return node;
    }
    // Matches are distinct files in place order: the subtree's files all matched exactly when
    // the last of that many matches still lies inside it.
    const whole = fileCounts[place];
    const last = first + whole - 1;
    if (losesDirectory[place] === 0 && last < matches.length && matches[last] < end) {
      cursor.next = first + whole;
      return node;
    }
    const children: AudioNode[] = [];
    if (whole === end - place - 1) {
      // Files only: the kept children are the matches inside.
      while (cursor.next < matches.length && matches[cursor.next] < end) {
        children.push(nodes[matches[cursor.next]]);
        cursor.next += 1;
      }
    } else {
      for (
        let child = place + 1;
        child < end && cursor.next < matches.length;
        child = ends[child]
      ) {
        const shown = this.keep(child, matches, cursor, layout);
        if (shown !== null) children.push(shown);
      }
    }
    return children.length === 0 ? null : { ...node, children };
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
    this.fileCountList.push(node.kind === "file" ? 1 : 0);
    this.losesList.push(0);
    if (node.kind === "file") {
      this.foldedList.push(foldName(node.name));
      this.fileList.push(place);
      return;
    }
    this.foldedList.push("");
    this.directoryPlaces.set(node, place);
    this.walk.push({
      node,
      place,
      filesBefore: this.fileList.length,
      next: 0,
      losesDirectory: false,
    });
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
    const files = this.fileList.length - open.filesBefore;
    this.fileCountList[open.place] = files;
    const loses = open.losesDirectory || files === 0;
    this.losesList[open.place] = loses ? 1 : 0;
    if (loses && this.walk.length > 0) this.walk[this.walk.length - 1].losesDirectory = true;
    if (this.walk.length === 0) this.finish();
  }

  private finish(): void {
    this.laidOut = {
      nodes: this.nodes,
      ends: Int32Array.from(this.endList),
      folded: this.foldedList,
      files: Int32Array.from(this.fileList),
      ...joinedNames(this.fileList.map((place) => this.foldedList[place])),
      fileCounts: Int32Array.from(this.fileCountList),
      losesDirectory: Uint8Array.from(this.losesList),
      directoryPlaces: this.directoryPlaces,
    };
  }
}

function joinedNames(folded: readonly string[]): { names: string; nameStarts: Int32Array } {
  const nameStarts = new Int32Array(folded.length + 1);
  let at = 0;
  folded.forEach((name, file) => {
    nameStarts[file] = at;
    at += name.length + NAME_END.length;
  });
  nameStarts[folded.length] = at;
  return { names: folded.join(NAME_END) + NAME_END, nameStarts };
}
