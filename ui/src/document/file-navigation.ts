// The list of files that "previous" and "next" walk through: the files of the open explorer
// tree, or else the WAV files beside the active file as the core lists them. It only picks the
// neighbouring file; opening it (and guarding unsaved changes) is the caller's business.

import type { AudioNode, DocumentCommands } from "./document-commands";

export interface FileNavigationState {
  readonly files: readonly AudioNode[];
  /** Position of the active file's path in `files`, −1 when absent. */
  readonly activeIndex: number;
}

/** Every file of the tree, depth first, each directory's children in the order given. */
export function treeFiles(tree: AudioNode): AudioNode[] {
  const files: AudioNode[] = [];
  const visit = (node: AudioNode) => {
    if (node.kind === "file") files.push(node);
    else node.children.forEach(visit);
  };
  visit(tree);
  return files;
}

export function nextFile(state: FileNavigationState): AudioNode | null {
  const { files, activeIndex } = state;
  return activeIndex >= 0 && activeIndex < files.length - 1 ? files[activeIndex + 1] : null;
}

export function previousFile(state: FileNavigationState): AudioNode | null {
  const { files, activeIndex } = state;
  return activeIndex > 0 ? files[activeIndex - 1] : null;
}

const EMPTY: FileNavigationState = { files: [], activeIndex: -1 };

/** The navigation list as an external store; `update` is called whenever its inputs change. */
export class FileNavigation {
  private tree: AudioNode | null = null;
  private activeFile: AudioNode | null = null;
  private siblings: readonly AudioNode[] = [];
  /** Numbers the inputs, so that a sibling list for earlier inputs is dropped. */
  private generation = 0;
  private state: FileNavigationState = EMPTY;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly commands: Pick<DocumentCommands, "listSiblingAudioFiles">) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): FileNavigationState => this.state;

  update(tree: AudioNode | null, activeFile: AudioNode | null): void {
    const unchanged = tree === this.tree && activeFile?.path === this.activeFile?.path;
    this.tree = tree;
    this.activeFile = activeFile;
    if (unchanged) return;
    this.generation += 1;
    if (tree !== null) {
      this.siblings = [];
    } else if (activeFile !== null && activeFile.path !== "") {
      if (!this.siblings.some((node) => node.path === activeFile.path)) {
        this.fetchSiblings(activeFile, this.generation);
      }
    }
    this.publish();
  }

  private fetchSiblings(activeFile: AudioNode, generation: number): void {
    this.commands.listSiblingAudioFiles(activeFile.path).then(
      (files) => {
        if (generation !== this.generation) return;
        this.siblings = files;
        this.publish();
      },
      (error: unknown) => {
        if (generation !== this.generation) return;
        console.warn("Unable to list sibling WAV files.", error);
        this.siblings = [activeFile];
        this.publish();
      },
    );
  }

  private publish(): void {
    const active = this.activeFile;
    let files: readonly AudioNode[];
    if (this.tree !== null) files = treeFiles(this.tree);
    else if (active !== null && active.path !== "") files = this.siblings;
    else files = [];
    const activeIndex = active === null ? -1 : files.findIndex((node) => node.path === active.path);
    this.state = { files, activeIndex };
    for (const listener of [...this.listeners]) listener();
  }
}
