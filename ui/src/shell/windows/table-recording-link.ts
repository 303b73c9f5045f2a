// The analysis table's side of the recordings it names: the core's lookup and directory dialog,
// the working directory shared with the main window, the request to open a recording there, and
// a new search whenever the main window opens another directory.

import type { AudioNode } from "../../document/document-commands";
import { invokeCommand } from "../../platform/invoke";
import type { KeyValueStorage } from "../../storage/key-value-storage";
import type { RecordingLookup } from "../../table/recording-matcher";
import type { WavMatch } from "../../table/recording-matching";
import type { ReviewPlace, TableController } from "../../table/table-controller";
import { adoptMainDirectory, readSharedDirectory, shareTableDirectory } from "./directory-sharing";
import { WINDOW_EVENTS } from "./window-events";
import type { EventBus, Unlisten } from "./window-shell";

export function tableRecordingLookup(storage: KeyValueStorage, bus: EventBus): RecordingLookup {
  return {
    scan: (directory, fileNames) =>
      invokeCommand<WavMatch[]>("scan_wav_matches_in_directory", { directory, fileNames }),
    selectDirectory: () => invokeCommand<AudioNode | null>("select_audio_directory"),
    workingDirectory: () => readSharedDirectory(storage),
    adoptDirectory: (tree) => shareTableDirectory(storage, bus, tree),
  };
}

/** The main window opens the recording through its own unsaved-changes guard. */
export function openRecordingInMainWindow(bus: EventBus) {
  return (node: AudioNode, place: ReviewPlace): void => {
    const { name, path, kind } = node;
    bus
      .emit(WINDOW_EVENTS.analysisTableOpenWav, { name, path, kind, children: [], tableRow: place })
      .catch((error: unknown) => console.error("Unable to open the WAV file.", error));
  };
}

/** A directory opened in the main window is stored, then searched at once. */
export function followMainDirectory(
  bus: EventBus,
  storage: KeyValueStorage,
  table: TableController,
): Unlisten {
  return bus.listen(WINDOW_EVENTS.audioDirectoryChanged, (payload) => {
    if (adoptMainDirectory(storage, payload) !== null) void table.scanPotentialFiles();
  });
}
