// Ties the explorer panel to the main window: it follows the frame's tree and the document's
// open file, and its operations are the frame's (the folder dialog, closing the directory, the
// guarded open). The menus, the toolbar and the welcome card call the returned store.

import type { AudioNode } from "../../document/document-commands";
import { ExplorerStore } from "../../document/explorer/explorer-store";
import type { KeyValueStorage } from "../../storage/key-value-storage";
import type { MainWindowFrame } from "../frame/main-window-frame";

type ExplorerFrame = Pick<
  MainWindowFrame,
  | "chooseFolder"
  | "setExplorerTree"
  | "requestUnsavedAction"
  | "document"
  | "subscribe"
  | "getSnapshot"
>;

export interface MainWindowExplorer {
  readonly explorer: ExplorerStore;
  dispose(): void;
}

export function createMainWindowExplorer(
  frame: ExplorerFrame,
  storage: KeyValueStorage,
): MainWindowExplorer {
  const explorer = new ExplorerStore(
    {
      chooseFolder: () => frame.chooseFolder(),
      closeDirectory: () => frame.setExplorerTree(null, false),
      openFile: (node: AudioNode) =>
        frame.requestUnsavedAction(() => frame.document.openFile(node)),
    },
    storage,
  );
  const followTree = () => explorer.setTree(frame.getSnapshot().explorerTree);
  // A blank file's empty path is in no tree.
  const followActiveFile = () =>
    explorer.setActivePath(frame.document.store.getSnapshot().activeFile?.path || null);
  followTree();
  followActiveFile();
  const stopTree = frame.subscribe(followTree);
  const stopActiveFile = frame.document.store.subscribe(followActiveFile);
  return {
    explorer,
    dispose() {
      stopTree();
      stopActiveFile();
    },
  };
}
