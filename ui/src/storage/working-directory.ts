// The working directory's path under "veloran-current-directory", the one key the main window and
// the analysis table share. This module is the key's only writer; announcing a new directory to
// the other windows is the window layer's business.

import {
  readStoredText,
  removeStoredItem,
  STORAGE_KEYS,
  writeStoredText,
  type KeyValueStorage,
} from "./key-value-storage";

/** Stores the path, or removes the key when no directory is open. */
export function storeWorkingDirectory(storage: KeyValueStorage, path: string | null): void {
  if (path === null) removeStoredItem(storage, STORAGE_KEYS.currentDirectory);
  else writeStoredText(storage, STORAGE_KEYS.currentDirectory, path);
}

/** The working directory's path, or null when none is known. */
export function readWorkingDirectory(storage: KeyValueStorage): string | null {
  const path = readStoredText(storage, STORAGE_KEYS.currentDirectory);
  return path === null || path === "" ? null : path;
}
