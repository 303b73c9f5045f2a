// Which of the paths dropped on the main window is opened: the first WAV file among them, as
// the explorer's file record. Whether opening it is allowed is the unsaved-changes guard's call.

import type { AudioNode } from "../../document/document-commands";

/** The last component of a path written with either separator. */
export function pathBaseName(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] ?? path;
}

/** The first path ending in ".wav" (any letter case) as a file node, or null when none does. */
export function droppedWavFile(paths: readonly string[]): AudioNode | null {
  const path = paths.find((candidate) => candidate.toLowerCase().endsWith(".wav"));
  if (path === undefined) return null;
  return { name: pathBaseName(path), path, kind: "file", children: [] };
}
