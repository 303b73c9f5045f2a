// The enabling facts of the main window's menus, read from the stores they come from. The facts
// are one record that keeps its identity while no fact changes, so a moved selection or pointer
// re-renders neither the window nor its menus and toolbar.

import { useMemo, useSyncExternalStore } from "react";
import type { MainWindowFrame } from "../frame/main-window-frame";
import type { SettingsStore } from "../settings/settings-store";
import { deriveMenuFacts, sameMenuFacts, type MenuFacts } from "./menu-enabling";

type FactInputs = Parameters<typeof deriveMenuFacts>[0];

interface Source<T> {
  subscribe(listener: () => void): () => void;
  getSnapshot(): T;
}

/** The stores the facts are derived from, each read as the slice the facts need. */
export type MenuFactSources = { readonly [Key in keyof FactInputs]: Source<FactInputs[Key]> };

export function useMenuFacts(
  frame: Pick<MainWindowFrame, "document" | "cursors">,
  settings: SettingsStore,
): MenuFacts {
  const source = useMemo(
    () =>
      menuFactsSource({
        document: frame.document.store,
        navigation: frame.document.navigation,
        cursors: frame.cursors,
        channels: {
          subscribe: settings.subscribe,
          getSnapshot: () => settings.getSnapshot().applied,
        },
      }),
    [frame, settings],
  );
  return useSyncExternalStore(source.subscribe, source.getSnapshot);
}

/** The facts as one store, whose snapshot changes only when a fact does. */
export function menuFactsSource(sources: MenuFactSources): Source<MenuFacts> {
  let last: MenuFacts | null = null;
  return {
    subscribe(listener) {
      const stops = Object.values(sources).map((source) => source.subscribe(listener));
      return () => stops.forEach((stop) => stop());
    },
    getSnapshot() {
      const next = deriveMenuFacts({
        document: sources.document.getSnapshot(),
        navigation: sources.navigation.getSnapshot(),
        cursors: sources.cursors.getSnapshot(),
        channels: sources.channels.getSnapshot(),
      });
      if (last === null || !sameMenuFacts(last, next)) last = next;
      return last;
    },
  };
}
