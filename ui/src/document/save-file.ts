// Saving the document as a 16-bit PCM WAV at its own sample rate. A document with a timeline is
// read whole through it; afterwards the document reads the file just written, since the file it
// came from may be the one rewritten. The save dialog is the core's; a cancel is silent.

import type {
  AudioDocumentState,
  AudioDocumentStore,
  DocumentSnapshot,
} from "./audio-document-store";
import { loadedFrameCount } from "./audio-document-store";
import { loadCompleteAudio } from "./complete-load";
import type { AudioNode, DocumentCommands, DocumentMetadata } from "./document-commands";
import { saved } from "./document-transitions";
import { yieldToEventLoop, type DocumentHost, type DocumentTimers } from "./document-host";
import {
  createBufferTimeline,
  createFileTimeline,
  readTimelineRange,
  type EditTimeline,
} from "./edit-timeline";
import { isDialogCancelled } from "../platform/invoke";
import { encodeWav16 } from "./wav-codec";

export interface SaveFileDependencies {
  readonly store: AudioDocumentStore;
  readonly commands: DocumentCommands;
  readonly host: DocumentHost;
  readonly timers: DocumentTimers;
}

const WAV16_HEADER_BYTES = 44;

/** The text after the last slash or backslash. */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/** The format fields of a 16-bit PCM WAV file. */
export function wav16Format(channelCount: number, sampleRate: number): DocumentMetadata {
  return {
    audioFormat: 1,
    channels: channelCount,
    sampleRate,
    byteRate: sampleRate * channelCount * 2,
    blockAlign: channelCount * 2,
    bitsPerSample: 16,
  };
}

/**
 * Frames [start, start + count) of 16-bit WAV bytes as floats, converted exactly as the core
 * converts them when it reads the file back.
 */
function savedFrames(
  bytes: Uint8Array,
  channelCount: number,
  start: number,
  count: number,
): Float32Array[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return Array.from({ length: channelCount }, (_, c) => {
    const samples = new Float32Array(count);
    let offset = WAV16_HEADER_BYTES + (start * channelCount + c) * 2;
    for (let f = 0; f < count; f += 1, offset += channelCount * 2) {
      samples[f] = view.getInt16(offset, true) / 32768;
    }
    return samples;
  });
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
  return createBufferTimeline(savedFrames(bytes, channelCount, 0, frames), sampleRate);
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
  const bytes = encodeWav16(channels, rate);
  const written = await commands.saveAudioFile(
    active.path === "" ? null : active.path,
    bytes,
    saveAs,
  );
  const savedTimeline = await timelineOfWrittenFile(
    commands,
    written,
    bytes,
    channelCount,
    frames,
    rate,
  );

  store.update((now) => {
    // An edit that landed while the file was written keeps its timeline and stays unsaved.
    const unchanged = now.timeline === timeline;
    const start = now.audioWindowStartSample;
    const count = Math.max(0, Math.min(loadedFrameCount(now), frames - start));
    return saved(now, {
      file: { ...active, name: fileNameOf(written), path: written },
      metadata: {
        ...wav16Format(channelCount, rate),
        dataSize: frames * channelCount * 2,
        duration: rate > 0 ? frames / rate : 0,
        sampleCount: frames,
      },
      undoHistory: historyAfterRewrite(now.undoHistory, written),
      written: unchanged
        ? {
            timeline: savedTimeline,
            channels: count > 0 ? savedFrames(bytes, channelCount, start, count) : now.channels,
            startSample: start,
          }
        : undefined,
      clean: unchanged,
    });
  });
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
  const bytes = encodeWav16(state.channels, state.sampleRate);
  const written = await commands.saveAudioFile(
    active.path === "" ? null : active.path,
    bytes,
    saveAs,
  );
  store.update((now) =>
    saved(now, {
      file: { ...active, name: fileNameOf(written), path: written },
      metadata: wav16Format(Math.max(1, state.channels.length), state.sampleRate),
      clean: true,
    }),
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
