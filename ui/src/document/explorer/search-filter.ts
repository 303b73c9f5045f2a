// The explorer's search: the typed text turned into a query, and the tree cut down to the files
// whose names contain it, with the directories that lead to them. It never re-sorts; the core's
// order stands.

import type { AudioNode } from "../document-commands";
import { foldName, SearchIndex } from "./search-index";

export { foldName };

const SEARCH_LOCALE = "fr-FR";

/** The search text trimmed and lower-cased with French rules; "" means no filter. */
export function searchQuery(text: string): string {
  return text.trim().toLocaleLowerCase(SEARCH_LOCALE);
}

function keep(node: AudioNode, query: string): AudioNode | null {
  if (node.kind === "file") return foldName(node.name).includes(query) ? node : null;
  const children: AudioNode[] = [];
  for (const child of node.children) {
    const kept = keep(child, query);
    if (kept !== null) children.push(kept);
  }
  if (children.length === 0) return null;
  // An untouched directory stays the same object, so what is derived from it can be reused.
  return children.length === node.children.length &&
    children.every((child, index) => child === node.children[index])
    ? node
    : { ...node, children };
}

/**
 * The tree as the list shows it for `query` (already made by `searchQuery`): the tree itself for
 * an empty query, else only matching files and their directories, or null when nothing matches.
 * This is the plain walk; the panel reaches the same tree through `refilterTree`.
 */
export function filterTree(tree: AudioNode, query: string): AudioNode | null {
  return query === "" ? tree : keep(tree, query);
}

/** One query's result: the tree as the list shows it, or null when nothing matches. */
export interface SearchResult {
  readonly query: string;
  readonly shown: AudioNode | null;
  /** Where the matching files sit in the search index; null for the empty query. */
  readonly matches: Int32Array | null;
}

export interface FilteredTree extends SearchResult {
  readonly tree: AudioNode;
  readonly index: SearchIndex;
  /** Results of the latest other queries on the same tree, most recent first. */
  readonly earlier: readonly SearchResult[];
}

/** Enough for erasing a long query letter by letter without scanning the whole tree again. */
const RESULTS_KEPT = 24;

function search(index: SearchIndex, tree: AudioNode, query: string, among: Int32Array | null) {
  if (query === "") return { query, shown: tree, matches: null };
  const matches = index.matching(query, among);
  return { query, shown: index.shownTree(matches), matches };
}

/**
 * `filterTree`, from the results kept with `earlier` where one helps: the same query answers
 * at once (erasing a letter), and a query containing a kept one only narrows that result, since
 * every name that matches it matches the kept query too (typing on).
 */
export function refilterTree(
  earlier: FilteredTree | null,
  tree: AudioNode,
  query: string,
): FilteredTree {
  if (earlier === null || earlier.tree !== tree) {
    const index = new SearchIndex(tree);
    return { ...search(index, tree, query, null), tree, index, earlier: [] };
  }
  if (earlier.query === query) return earlier;
  const { index } = earlier;
  const known: SearchResult[] = [earlier, ...earlier.earlier].map(({ query, shown, matches }) => ({
    query,
    shown,
    matches,
  }));
  const kept = known.filter((result) => result.query !== query).slice(0, RESULTS_KEPT);
  const same = known.find((result) => result.query === query);
  if (same !== undefined) return { ...same, tree, index, earlier: kept };
  let base: SearchResult | null = null;
  for (const result of known) {
    const contained = result.matches !== null && query.includes(result.query);
    if (contained && (base === null || result.query.length > base.query.length)) base = result;
  }
  return { ...search(index, tree, query, base?.matches ?? null), tree, index, earlier: kept };
}
