// The explorer's search: the typed text turned into a query, and the tree cut down to the files
// whose names contain it, with the directories that lead to them. It never re-sorts; the core's
// order stands.

import type { AudioNode } from "../document-commands";

const SEARCH_LOCALE = "fr-FR";

/** The search text trimmed and lower-cased with French rules; "" means no filter. */
export function searchQuery(text: string): string {
  return text.trim().toLocaleLowerCase(SEARCH_LOCALE);
}

/**
 * A name lower-cased as the query is. French has no casing rules of its own (only Turkish,
 * Azerbaijani and Lithuanian do), so the default mapping gives the same letters without a
 * locale lookup for each of 100,000 names at every keystroke.
 */
export function foldName(name: string): string {
  return name.toLowerCase();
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
 */
export function filterTree(tree: AudioNode, query: string): AudioNode | null {
  return query === "" ? tree : keep(tree, query);
}

export interface FilteredTree {
  readonly tree: AudioNode;
  readonly query: string;
  readonly shown: AudioNode | null;
}

/**
 * `filterTree`, starting from an earlier result when the new query contains the earlier one:
 * every name that matches it matches the earlier query too, so typing on narrows what is left.
 */
export function refilterTree(
  earlier: FilteredTree | null,
  tree: AudioNode,
  query: string,
): FilteredTree {
  if (earlier !== null && earlier.tree === tree) {
    if (earlier.query === query) return earlier;
    if (earlier.query !== "" && query.includes(earlier.query)) {
      const shown = earlier.shown === null ? null : filterTree(earlier.shown, query);
      return { tree, query, shown };
    }
  }
  return { tree, query, shown: filterTree(tree, query) };
}
