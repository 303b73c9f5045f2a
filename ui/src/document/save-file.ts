// Saving the document as a WAV at its own sample rate, in the sample encoding of the file it came
// from (16-bit PCM for a blank document). A document with a timeline is read whole through it; afterwards the document reads the file just written, since the file it
// came from may be the one rewritten. The save dialog is the core's; a cancel is silent.

import type {
  AudioDocumentAction,
  AudioDocumentState,
  AudioDocumentStore,
  DocumentSnapshot,
} from "./audio-document-store";
import { loadedFrameCount } from "./audio-document-store";
import { loadCompleteAudio } from "./complete-load";
import type { AudioNode, DocumentCommands, DocumentMetadata } from "./document-commands";
import { yieldToEventLoop, type DocumentHost, type DocumentTimers } from "./document-host";
import {
  createBufferTimeline,
  createFileTimeline,
  readTimelineRange,
  type EditTimeline,
} from "./edit-timeline";
import { isDialogCancelled } from "../platform/invoke";
import {
  WAV_HEADER_BYTES,
  decodeWavBytes,
  encodeWav,
  encodeWavHeader,
  writableSampleFormat,
  type WavSampleFormat,
} from "./wav-codec";

export interface SaveFileDependencies {
  readonly store: AudioDocumentStore;
  readonly commands: DocumentCommands;
  readonly host: DocumentHost;
  readonly timers: DocumentTimers;
}

/** The text after the last slash or backslash. */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/** The format fields of a WAV file in the given encoding (16-bit PCM unless told). */
export function wavFormatFields(
  channelCount: number,
  sampleRate: number,
  format: WavSampleFormat = { audioFormat: 1, bitsPerSample: 16 },
): DocumentMetadata {
  const bytesPerSample = Math.ceil(format.bitsPerSample / 8);
  return {
    audioFormat: format.audioFormat,
    channels: channelCount,
    sampleRate,
    byteRate: sampleRate * channelCount * bytesPerSample,
    blockAlign: channelCount * bytesPerSample,
    bitsPerSample: format.bitsPerSample,
  };
}

/**
 * Frames [start, start + count) of the WAV bytes just written, as the core reads them back;
 * only those frames are decoded.
 */
function savedFrames(
  bytes: Uint8Array,
  format: WavSampleFormat,
  channelCount: number,
  sampleRate: number,
  start: number,
  count: number,
): Float32Array[] {
  const blockAlign = channelCount * Math.ceil(format.bitsPerSample / 8);
  const from = WAV_HEADER_BYTES + start * blockAlign;
  const piece = new Uint8Array(WAV_HEADER_BYTES + count * blockAlign);
  piece.set(encodeWavHeader(format, channelCount, sampleRate, count));
  piece.set(bytes.subarray(from, from + count * blockAlign), WAV_HEADER_BYTES);
  return decodeWavBytes(piece).channels;
}

function readsFile(timeline: EditTimeline | null, path: string): boolean {
  return timeline?.segments.some((s) => s.kind === "file" && s.path === path) ?? false;
}

/**
 * The undo history once `path` has been rewritten. A snapshot whose timeline reads that file
 * would now restore other samples than it recorded, and older snapshots are only reached
 * through it, so both go; newer ones stay.
 */
export function historyAfterRewrite(
  history: readonly DocumentSnapshot[],
  path: string,
): readonly DocumentSnapshot[] {
  let firstKept = 0;
  history.forEach((snapshot, index) => {
    if (readsFile(snapshot.timeline, path)) firstKept = index + 1;
  });
  return firstKept === 0 ? history : history.slice(firstKept);
}

/** The written file as a file timeline; its samples in memory if the core cannot read it back. */
async function timelineOfWrittenFile(
  commands: DocumentCommands,
  path: string,
  bytes: Uint8Array,
  format: WavSampleFormat,
  channelCount: number,
  frames: number,
  sampleRate: number,
): Promise<EditTimeline> {
  try {
    const metadata = await commands.readWavMetadata(path);
    if (
      metadata.sampleCount === frames &&
      metadata.channels === channelCount &&
      metadata.sampleRate === sampleRate
    ) {
      return createFileTimeline(path, metadata);
    }
    console.warn("The saved WAV file reads back differently.", metadata);
  } catch (error) {
    console.warn("Unable to read the saved WAV file back.", error);
  }
  return createBufferTimeline(
    savedFrames(bytes, format, channelCount, sampleRate, 0, frames),
    sampleRate,
  );
}

async function saveTimeline(
  deps: SaveFileDependencies,
  active: AudioNode,
  timeline: EditTimeline,
  saveAs: boolean,
): Promise<boolean> {
  const { store, commands, host, timers } = deps;
  const rate = timeline.sampleRate;
  const fileReader = commands.readWavSampleRange.bind(commands);
  const whole = await loadCompleteAudio(
    (start, count) => readTimelineRange(timeline, start, count, fileReader),
    timeline.length,
    rate,
    { yieldBetweenChunks: () => yieldToEventLoop(timers) },
  );
  const channels =
    whole.channels.length > 0
      ? whole.channels
      : Array.from({ length: Math.max(1, timeline.channelCount) }, () => new Float32Array(0));
  const channelCount = channels.length;
  const frames = channels[0].length;
  const format = writableSampleFormat(store.getSnapshot().wavMetadata);
  const bytes = encodeWav(channels, rate, format);
  const written = await commands.saveAudioFile(
    active.path === "" ? null : active.path,
    bytes,
    saveAs,
  );
  const savedTimeline = await timelineOfWrittenFile(
    commands,
    written,
    bytes,
    format,
    channelCount,
    frames,
    rate,
  );

  const now = store.getSnapshot();
  const actions: AudioDocumentAction[] = [
    { type: "set-active-file", value: { ...active, name: fileNameOf(written), path: written } },
    {
      type: "set-metadata",
      value: {
        ...wavFormatFields(channelCount, rate, format),
        dataSize: frames * channelCount * Math.ceil(format.bitsPerSample / 8),
        duration: rate > 0 ? frames / rate : 0,
        sampleCount: frames,
      },
    },
    { type: "set-history", value: historyAfterRewrite(now.undoHistory, written) },
  ];
  // An edit that landed while the file was written keeps its timeline and stays unsaved.
  if (now.timeline === timeline) {
    const start = now.audioWindowStartSample;
    const count = Math.max(0, Math.min(loadedFrameCount(now), frames - start));
    actions.push(
      { type: "set-timeline", value: savedTimeline },
      {
        type: "set-channels",
        value:
          count > 0 ? savedFrames(bytes, format, channelCount, rate, start, count) : now.channels,
        startSample: start,
      },
      { type: "set-dirty", value: false },
    );
  }
  store.dispatch(...actions);
  host.closeMenu();
  return true;
}

async function saveChannels(
  deps: SaveFileDependencies,
  state: AudioDocumentState,
  active: AudioNode,
  saveAs: boolean,
): Promise<boolean> {
  const { store, commands, host } = deps;
  const loaded = loadedFrameCount(state);
  const total = state.wavMetadata?.sampleCount;
  if (total !== undefined && loaded > 0 && loaded < total) {
    // Writing the window alone over the file would lose the rest of the recording.
    host.showError("error.partialPreviewSave");
    return false;
  }
  const format = writableSampleFormat(state.wavMetadata);
  const bytes = encodeWav(state.channels, state.sampleRate, format);
  const written = await commands.saveAudioFile(
    active.path === "" ? null : active.path,
    bytes,
    saveAs,
  );
  store.dispatch(
    { type: "set-active-file", value: { ...active, name: fileNameOf(written), path: written } },
    {
      type: "set-metadata",
      value: wavFormatFields(Math.max(1, state.channels.length), state.sampleRate, format),
    },
    { type: "set-dirty", value: false },
  );
  host.closeMenu();
  return true;
}

/** Resolves true when the file was written; false when there is nothing to save, or on failure. */
export async function saveDocument(deps: SaveFileDependencies, saveAs: boolean): Promise<boolean> {
  const state = deps.store.getSnapshot();
  const active = state.activeFile;
  if (active === null || (state.channels.length === 0 && state.timeline === null)) return false;
  try {
    return state.timeline !== null
      ? await saveTimeline(deps, active, state.timeline, saveAs)
      : await saveChannels(deps, state, active, saveAs);
  } catch (error) {
    if (isDialogCancelled(error)) return false;
    console.error("Unable to save the WAV file.", error);
    deps.host.showError("error.saveWav");
    return false;
  }
}
