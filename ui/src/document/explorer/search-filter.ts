// The explorer's search: the typed text turned into a query, and the tree cut down to the files
// whose names contain it, with the directories that lead to them. It never re-sorts; the core's
// order stands. Lower-cased names are kept per node, so a keystroke does not re-fold 100,000 names.

import type { AudioNode } from "../document-commands";

const SEARCH_LOCALE = "fr-FR";

/** The search text trimmed and lower-cased with French rules; "" means no filter. */
export function searchQuery(text: string): string {
  return text.trim().toLocaleLowerCase(SEARCH_LOCALE);
}

const foldedNames = new WeakMap<AudioNode, string>();

function foldedName(node: AudioNode): string {
  let folded = foldedNames.get(node);
  if (folded === undefined) {
    folded = node.name.toLocaleLowerCase(SEARCH_LOCALE);
    foldedNames.set(node, folded);
  }
  return folded;
}

function keep(node: AudioNode, query: string): AudioNode | null {
  if (node.kind === "file") return foldedName(node).includes(query) ? node : null;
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
