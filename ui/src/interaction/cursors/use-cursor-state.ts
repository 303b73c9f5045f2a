// Subscribes a view to the cursor store, whole or to one slice of it. A view that reads a slice
// re-renders only when that slice changes, so a moved selection or pointer leaves it alone.

import { useMemo, useSyncExternalStore } from "react";
import type { CursorState } from "./cursor-state";
import type { CursorStore } from "./cursor-store";

export function useCursorState(store: CursorStore): CursorState {
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}

type CursorSource = Pick<CursorStore, "subscribe" | "getSnapshot">;

/**
 * The slice `select` reads from the cursor state; the previous slice is kept while `equal` says
 * the new one is the same. `select` and `equal` must be stable (module-level) functions.
 */
export function useCursorSlice<T>(
  store: CursorSource,
  select: (state: CursorState) => T,
  equal: (a: T, b: T) => boolean = Object.is,
): T {
  const read = useMemo(() => cursorSliceReader(store, select, equal), [store, select, equal]);
  return useSyncExternalStore(store.subscribe, read, read);
}

/** Reads the slice, answering the previous one while it is equal to the new. */
export function cursorSliceReader<T>(
  store: CursorSource,
  select: (state: CursorState) => T,
  equal: (a: T, b: T) => boolean = Object.is,
): () => T {
  let last: { readonly state: CursorState; readonly slice: T } | null = null;
  return () => {
    const state = store.getSnapshot();
    if (last !== null && last.state === state) return last.slice;
    const next = select(state);
    const slice = last !== null && equal(last.slice, next) ? last.slice : next;
    last = { state, slice };
    return slice;
  };
}
