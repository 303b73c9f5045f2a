// Subscribes a view to the cursor store; it re-renders only when the store commits.

import { useSyncExternalStore } from "react";
import type { CursorState } from "./cursor-state";
import type { CursorStore } from "./cursor-store";

export function useCursorState(store: CursorStore): CursorState {
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}
