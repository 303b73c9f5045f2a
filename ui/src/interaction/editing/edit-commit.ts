// A committed edit or an undo as plain document changes: the metadata rebuilt for the new
// timeline, the window of samples to keep in memory, the snapshot undo restores, and the store
// actions that apply them. Reading samples and talking to playback or the cursors is the
// caller's job.

import {
  audioDocumentReducer,
  type AudioDocumentAction,
  type AudioDocumentState,
  type DocumentSnapshot,
} from "../../document/audio-document-store";
import type { DocumentMetadata } from "../../document/document-commands";
import type { EditTimeline } from "../../document/edit-timeline";

/** The largest document kept whole in memory after an edit, and the largest window otherwise. */
export const LARGEST_WINDOW_SAMPLES = 2_000_000;
/** Seconds a window holds at least, when the document is too long to keep whole. */
const WINDOW_SECONDS = 8;

export function snapshotOf(state: AudioDocumentState): DocumentSnapshot {
  return {
    audioWindowStartSample: state.audioWindowStartSample,
    channels: state.channels,
    duration: state.duration,
    isDirty: state.isDirty,
    sampleRate: state.sampleRate,
    timeline: state.timeline,
    wavMetadata: state.wavMetadata,
  };
}

/** The metadata of the previous file (its encoding kept) describing the new timeline. */
export function metadataAfterEdit(
  previous: DocumentMetadata | null,
  timeline: EditTimeline,
): DocumentMetadata {
  const audioFormat = previous?.audioFormat ?? 1;
  const bitsPerSample = previous?.bitsPerSample ?? 16;
  const bytes = Math.max(1, Math.ceil(bitsPerSample / 8));
  const channels = timeline.channelCount;
  const rate = timeline.sampleRate;
  return {
    ...previous,
    audioFormat,
    bitsPerSample,
    blockAlign: channels * bytes,
    byteRate: rate * channels * bytes,
    channels,
    dataSize: timeline.length * channels * bytes,
    duration: rate > 0 ? timeline.length / rate : 0,
    sampleCount: timeline.length,
    sampleRate: rate,
  };
}

/**
 * The frames to hold in memory after an edit: all of a short document; otherwise as many as were
 * held before (at least 8 s, at most the largest window) from the previous window start, moved
 * back so that the window fits.
 */
export function windowAfterEdit(
  timeline: EditTimeline,
  previousStart: number,
  previousLoaded: number,
): { start: number; count: number } {
  const length = timeline.length;
  if (length <= LARGEST_WINDOW_SAMPLES) return { start: 0, count: length };
  const count = Math.min(
    length,
    LARGEST_WINDOW_SAMPLES,
    Math.max(previousLoaded, Math.ceil(timeline.sampleRate * WINDOW_SECONDS)),
  );
  const start = Math.max(0, Math.min(length - count, Math.trunc(previousStart)));
  return { start, count };
}

function apply(state: AudioDocumentState, actions: AudioDocumentAction[]): AudioDocumentState {
  return actions.reduce(audioDocumentReducer, state);
}

/**
 * The document once an edit is committed: `timeline` with `window` held from `windowStart`,
 * modified, and `snapshot` (the state before the edit) on top of the history.
 */
export function editCommitted(
  state: AudioDocumentState,
  snapshot: DocumentSnapshot,
  timeline: EditTimeline,
  window: readonly Float32Array[],
  windowStart: number,
): AudioDocumentState {
  const rate = timeline.sampleRate;
  return apply(state, [
    { type: "set-timeline", value: timeline },
    { type: "set-metadata", value: metadataAfterEdit(state.wavMetadata, timeline) },
    { type: "set-sample-rate", value: rate },
    { type: "set-channels", value: window, startSample: windowStart },
    { type: "set-duration", value: rate > 0 ? timeline.length / rate : 0 },
    { type: "set-dirty", value: true },
    { type: "set-history", value: [...state.undoHistory, snapshot] },
  ]);
}

/** The document as the newest snapshot recorded it, that snapshot dropped; unchanged without one. */
export function editUndone(state: AudioDocumentState): AudioDocumentState {
  const snapshot = state.undoHistory.at(-1);
  if (snapshot === undefined) return state;
  const windowLength = snapshot.channels[0]?.length ?? 0;
  const duration =
    Number.isFinite(snapshot.duration) && snapshot.duration > 0
      ? snapshot.duration
      : snapshot.sampleRate > 0
        ? windowLength / snapshot.sampleRate
        : 0;
  return apply(state, [
    { type: "set-sample-rate", value: snapshot.sampleRate },
    { type: "set-timeline", value: snapshot.timeline },
    { type: "set-metadata", value: snapshot.wavMetadata },
    {
      type: "set-channels",
      value: snapshot.channels,
      startSample: snapshot.audioWindowStartSample,
    },
    { type: "set-duration", value: duration },
    { type: "set-dirty", value: snapshot.isDirty },
    { type: "set-history", value: state.undoHistory.slice(0, -1) },
  ]);
}

/** Whether the samples held in memory are the whole timeline, so playback can take them. */
export function windowCoversTimeline(
  timeline: EditTimeline | null,
  window: readonly Float32Array[],
  windowStart: number,
): boolean {
  return timeline !== null && windowStart === 0 && (window[0]?.length ?? 0) === timeline.length;
}
