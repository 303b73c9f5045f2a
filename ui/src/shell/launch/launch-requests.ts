// Opens what launches of the application ask of the main window: a recording through the
// unsaved-changes guard, a folder in the explorer. Requests are taken once the page listens and
// again at every notice, so one that arrived before the page was ready is not lost. Whether a
// file is a readable WAV is the document's call, which shows its usual error line.

import type { AudioNode } from "../../document/document-commands";
import type { Unlisten } from "../../platform/events";
import { isAudioNode } from "../windows/window-events";

export type LaunchRequest =
  | { readonly kind: "file"; readonly file: AudioNode }
  | { readonly kind: "directory"; readonly tree: AudioNode };

/** The core's queue of requests. */
export interface LaunchRequestSource {
  take(): Promise<unknown>;
  onNotice(handler: () => void): Unlisten;
}

/** What the main window does with a request. */
export interface LaunchRequestTarget {
  /** Opens the file after the unsaved-changes guard. */
  openFile(file: AudioNode): void;
  showDirectory(tree: AudioNode): Promise<void>;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

/** The well-formed requests of the core's answer, in order; anything else is left out. */
export function readLaunchRequests(value: unknown): LaunchRequest[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item): LaunchRequest[] => {
    if (!isRecord(item)) return [];
    if (item.kind === "file" && isAudioNode(item.file) && item.file.kind === "file") {
      return [{ kind: "file", file: item.file }];
    }
    if (item.kind === "directory" && isAudioNode(item.tree) && item.tree.kind === "directory") {
      return [{ kind: "directory", tree: item.tree }];
    }
    return [];
  });
}

/** Carries out the requests in order; a folder is shown before a file given after it opens. */
export async function carryOut(
  requests: readonly LaunchRequest[],
  target: LaunchRequestTarget,
): Promise<void> {
  for (const request of requests) {
    if (request.kind === "directory") await target.showDirectory(request.tree);
    else target.openFile(request.file);
  }
}

/** Listens for requests and takes those already queued; answers how to stop listening. */
export function followLaunchRequests(
  source: LaunchRequestSource,
  target: LaunchRequestTarget,
): Unlisten {
  // One take at a time, so requests are carried out in the order the core queued them.
  let chain = Promise.resolve();
  const takeQueued = () => {
    chain = chain
      .then(async () => carryOut(readLaunchRequests(await source.take()), target))
      .catch((error: unknown) => {
        console.error("Unable to open the files given at launch.", error);
      });
  };
  const stop = source.onNotice(takeQueued);
  takeQueued();
  return stop;
}
