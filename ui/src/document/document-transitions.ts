// The audio document's changes, one named pure transition per thing that happens to it: a file
// opened, its preview extended, a blank file created, its channels replaced, saved, closed. Each
// returns the next document; storing it and telling the rest of the window is the caller's job.

import {
  audioDocumentReducer,
  type AudioDocumentAction,
  type AudioDocumentState,
} from "./audio-document-store";
import type { TimeExpansionChoice } from "../analysis/recorder-time-expansion";
import type { RecorderMetadata } from "../platform/recorder-metadata";
import type { AudioNode, DocumentMetadata } from "./document-commands";
import type { EditTimeline } from "./edit-timeline";

function apply(state: AudioDocumentState, actions: AudioDocumentAction[]): AudioDocumentState {
  return actions.reduce(audioDocumentReducer, state);
}

/** A file as it was opened: its samples (none yet when they are still to be read), clean. */
export interface OpenedFile {
  readonly file: AudioNode;
  readonly timeline: EditTimeline;
  readonly channels: readonly Float32Array[];
  readonly metadata: DocumentMetadata;
  readonly sampleRate: number;
  readonly duration: number;
  readonly recorderMetadata: RecorderMetadata;
  readonly timeExpansion: TimeExpansionChoice;
}

export function opened(state: AudioDocumentState, opening: OpenedFile): AudioDocumentState {
  return apply(state, [
    { type: "set-active-file", value: opening.file },
    { type: "set-timeline", value: opening.timeline },
    { type: "set-channels", value: opening.channels, startSample: 0 },
    { type: "set-metadata", value: opening.metadata },
    { type: "set-sample-rate", value: opening.sampleRate },
    { type: "set-duration", value: opening.duration },
    { type: "set-dirty", value: false },
    { type: "set-history", value: [] },
    {
      type: "set-recorder",
      metadata: opening.recorderMetadata,
      timeExpansion: opening.timeExpansion,
    },
  ]);
}

/**
 * More of the file is held: a preview, a window following the view, or the whole file. A whole
 * file brings its metadata, whose rate and duration the document takes again.
 */
export function previewExtended(
  state: AudioDocumentState,
  block: { readonly channels: readonly Float32Array[]; readonly startSample: number },
  whole?: { readonly metadata: DocumentMetadata; readonly duration: number },
): AudioDocumentState {
  const next = apply(state, [
    { type: "set-channels", value: block.channels, startSample: block.startSample },
  ]);
  if (whole === undefined) return next;
  return apply(next, [
    { type: "set-metadata", value: whole.metadata },
    { type: "set-sample-rate", value: whole.metadata.sampleRate },
    { type: "set-duration", value: whole.duration },
  ]);
}

/** A new file that has no path yet; its channels come through `channelsReplaced`. */
export function blankCreated(
  state: AudioDocumentState,
  blank: { file: AudioNode; metadata: DocumentMetadata; timeline: EditTimeline },
): AudioDocumentState {
  return apply(state, [
    { type: "set-active-file", value: blank.file },
    { type: "set-sample-rate", value: blank.metadata.sampleRate },
    { type: "set-metadata", value: blank.metadata },
    { type: "set-history", value: [] },
    { type: "set-timeline", value: blank.timeline },
    { type: "set-recorder", metadata: null, timeExpansion: null },
  ]);
}

/** The channels become the whole document, without history, and it counts as modified. */
export function channelsReplaced(
  state: AudioDocumentState,
  channels: readonly Float32Array[],
  timeline: EditTimeline,
): AudioDocumentState {
  const frames = channels[0]?.length ?? 0;
  const rate = timeline.sampleRate;
  return apply(state, [
    { type: "set-timeline", value: timeline },
    { type: "set-channels", value: channels, startSample: 0 },
    { type: "set-duration", value: rate > 0 ? frames / rate : 0 },
    { type: "set-dirty", value: true },
  ]);
}

/**
 * The document was written to `file` in `metadata`'s format. `written` is what the file now
 * holds, when the document still shows it; without it the document keeps its own samples and,
 * unless `clean` says otherwise, stays modified.
 */
export function saved(
  state: AudioDocumentState,
  save: {
    readonly file: AudioNode;
    readonly metadata: DocumentMetadata;
    readonly undoHistory?: AudioDocumentState["undoHistory"];
    readonly written?: {
      readonly timeline: EditTimeline;
      readonly channels: readonly Float32Array[];
      readonly startSample: number;
    };
    readonly clean: boolean;
  },
): AudioDocumentState {
  const actions: AudioDocumentAction[] = [
    { type: "set-active-file", value: save.file },
    { type: "set-metadata", value: save.metadata },
  ];
  if (save.undoHistory !== undefined) {
    actions.push({ type: "set-history", value: save.undoHistory });
  }
  if (save.written !== undefined) {
    actions.push(
      { type: "set-timeline", value: save.written.timeline },
      { type: "set-channels", value: save.written.channels, startSample: save.written.startSample },
    );
  }
  if (save.clean) actions.push({ type: "set-dirty", value: false });
  return apply(state, actions);
}

/** Back to no document; the sample rate and the clipboard stay. */
export function closed(state: AudioDocumentState): AudioDocumentState {
  return audioDocumentReducer(state, { type: "clear" });
}
