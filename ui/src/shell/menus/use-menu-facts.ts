// The enabling facts of the main window's menus, read from the stores they come from.

import { useSyncExternalStore } from "react";
import type { MainWindowFrame } from "../frame/main-window-frame";
import type { SettingsStore } from "../settings/settings-store";
import { deriveMenuFacts, type MenuFacts } from "./menu-enabling";

export function useMenuFacts(
  frame: Pick<MainWindowFrame, "document" | "cursors">,
  settings: SettingsStore,
): MenuFacts {
  const { store, navigation } = frame.document;
  const document = useSyncExternalStore(store.subscribe, store.getSnapshot);
  const files = useSyncExternalStore(navigation.subscribe, navigation.getSnapshot);
  const cursors = useSyncExternalStore(frame.cursors.subscribe, frame.cursors.getSnapshot);
  const applied = useSyncExternalStore(settings.subscribe, settings.getSnapshot).applied;
  return deriveMenuFacts({ document, navigation: files, cursors, channels: applied });
}
