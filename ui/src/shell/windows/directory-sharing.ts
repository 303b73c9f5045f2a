// The working directory shared between the main window and the analysis table: its path under
// "veloran-current-directory" and the events that announce a newly chosen tree. Storage is always
// written before the event, so a window starting in between finds the newest path.

import type { KeyValueStorage } from "../../storage/key-value-storage";
import { readWorkingDirectory, storeWorkingDirectory } from "../../storage/working-directory";
import type { AudioNode } from "../../document/document-commands";
import { isAudioNode, WINDOW_EVENTS } from "./window-events";
import type { EventBus } from "./window-shell";

function storeDirectory(storage: KeyValueStorage, tree: AudioNode | null): void {
  storeWorkingDirectory(storage, tree?.path ?? null);
}

/**
 * The main window's directory tree changed (null when no directory is open, as at start). Only a
 * directory the user has just chosen is announced to the table; closing one sends nothing.
 * The announcement carries the root alone: the table needs only its path, and a night of
 * 100,000 recordings would otherwise be serialised, carried through the core and parsed again
 * by every window, this one included, while the explorer draws its first rows.
 */
export async function shareMainDirectory(
  storage: KeyValueStorage,
  bus: EventBus,
  tree: AudioNode | null,
  chosenByUser: boolean,
): Promise<void> {
  storeDirectory(storage, tree);
  if (tree !== null && chosenByUser) {
    const { name, path, kind } = tree;
    await bus.emit(WINDOW_EVENTS.audioDirectoryChanged, { name, path, kind, children: [] });
  }
}

/** The table chose a directory because it had none: stored, then shown by the main window. */
export async function shareTableDirectory(
  storage: KeyValueStorage,
  bus: EventBus,
  tree: AudioNode,
): Promise<void> {
  storeDirectory(storage, tree);
  await bus.emit(WINDOW_EVENTS.analysisTableDirectorySelected, tree);
}

/** The table side of "audio-directory-changed": the tree, stored, or null for a bad payload. */
export function adoptMainDirectory(storage: KeyValueStorage, payload: unknown): AudioNode | null {
  if (!isAudioNode(payload) || payload.kind !== "directory") {
    return null;
  }
  storeDirectory(storage, payload);
  return payload;
}

/** The working directory's path, or null when none is known. */
export function readSharedDirectory(storage: KeyValueStorage): string | null {
  return readWorkingDirectory(storage);
}
