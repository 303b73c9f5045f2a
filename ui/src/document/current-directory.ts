// Records the explorer's directory under "veloran-current-directory" so that the analysis table
// can find the working folder. The main window only writes the key; it never reads it back.

import {
  STORAGE_KEYS,
  writeStoredText,
  type KeyValueStorage,
} from "../shell/settings/settings-storage";

export class CurrentDirectoryRecorder {
  private path: string | null = null;

  /** The main window starts without a tree, so whatever an earlier run left is removed. */
  constructor(private readonly storage: KeyValueStorage) {
    this.remove();
  }

  /** Writes the tree's path when it changes; removes the key when there is no tree. */
  follow(treePath: string | null): void {
    if (treePath === this.path) return;
    this.path = treePath;
    if (treePath === null) this.remove();
    else writeStoredText(this.storage, STORAGE_KEYS.currentDirectory, treePath);
  }

  private remove(): void {
    try {
      this.storage.removeItem(STORAGE_KEYS.currentDirectory);
    } catch (error) {
      console.warn("Unable to write to local storage.", STORAGE_KEYS.currentDirectory, error);
    }
  }
}
