// Saving the document as a WAV at its own sample rate, in the sample encoding of the file it
// came from (16-bit PCM for a blank document). A document with a timeline is streamed to the core
// piece by piece; afterwards the document reads the file just written, since the file it came
// from may be the one rewritten. The save dialog is the core's; a cancel is silent.

import type {
  AudioDocumentState,
  AudioDocumentStore,
  DocumentSnapshot,
} from "./audio-document-store";
import { loadedFrameCount } from "./audio-document-store";
import type { AudioNode, DocumentCommands, DocumentMetadata } from "./document-commands";
import { saved } from "./document-transitions";
import type { DocumentHost } from "./document-host";
import {
  MAX_FRAMES_PER_READ,
  createFileTimeline,
  readTimelineRange,
  type EditTimeline,
} from "./edit-timeline";
import { isDialogCancelled } from "../platform/invoke";
import {
  encodeWav,
  encodeWavFrames,
  encodeWavHeader,
  writableSampleFormat,
  type WavSampleFormat,
} from "./wav-codec";
import { windowAsWritten, type FrameStretch } from "./window-as-written";

export interface SaveFileDependencies {
  readonly store: AudioDocumentStore;
  readonly commands: DocumentCommands;
  readonly host: DocumentHost;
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

/** Where the save went, and the stretches of it the core copied from a file as stored. */
interface StreamedTimeline {
  readonly path: string;
  readonly asStored: readonly FrameStretch[];
}

/**
 * Streams the timeline to the core: the header, then each segment in order. A stretch of a file
 * on disk is named by its frames and the core copies it itself; samples held here are encoded
 * and sent in pieces of at most MAX_FRAMES_PER_READ frames, so the whole file never sits in
 * memory. Each piece is encoded while the core still writes the one before; commands of one
 * save reach the core one after the other. The core writes a temporary file that replaces the
 * target only when the save finishes; any failure abandons it and the previous file stays.
 */
async function streamTimeline(
  commands: DocumentCommands,
  timeline: EditTimeline,
  format: WavSampleFormat,
  path: string | null,
  saveAs: boolean,
  keepChunksFrom: string | undefined,
): Promise<StreamedTimeline> {
  const fileReader = commands.readWavSampleRange.bind(commands);
  const channelCount = Math.max(1, timeline.channelCount);
  const encoding = { ...format, channels: channelCount };
  const header = encodeWavHeader(format, channelCount, timeline.sampleRate, timeline.length);
  // The recorder's metadata chunks of the file the document came from go back after the data.
  const { token } = await commands.beginAudioSave(path, saveAs, keepChunksFrom);
  const asStored: FrameStretch[] = [];
  // One command is in flight while the page prepares the next; a failure surfaces when the
  // next command waits for it.
  let inFlight: Promise<void> = commands.appendAudioSave(token, header);
  const send = async (command: () => Promise<void>): Promise<void> => {
    await inFlight;
    inFlight = command();
    inFlight.catch(() => undefined);
  };
  try {
    let at = 0;
    for (const segment of timeline.segments) {
      const stretch = { start: at, end: at + segment.length };
      if (segment.kind === "file") {
        const { path: source, startSample, length: sampleCount } = segment;
        await send(async () => {
          const copied = await commands.appendAudioSaveFrames(
            token,
            { path: source, startSample, sampleCount },
            encoding,
          );
          if (copied.asStored) asStored.push(stretch);
        });
      } else {
        for (let done = 0; done < segment.length; done += MAX_FRAMES_PER_READ) {
          const count = Math.min(MAX_FRAMES_PER_READ, segment.length - done);
          // The stretch lies inside this segment, so the read copies its samples and calls no
          // reader; it also spreads a segment of fewer channels over the timeline's.
          const block = await readTimelineRange(timeline, at + done, count, fileReader);
          const bytes = encodeWavFrames(block.channels, format);
          await send(() => commands.appendAudioSave(token, bytes));
        }
      }
      at += segment.length;
    }
    await inFlight;
    return { path: await commands.finishAudioSave(token), asStored };
  } catch (error) {
    await commands.abortAudioSave(token).catch(() => undefined);
    throw error;
  }
}

async function saveTimeline(
  deps: SaveFileDependencies,
  active: AudioNode,
  timeline: EditTimeline,
  saveAs: boolean,
): Promise<boolean> {
  const { store, commands, host } = deps;
  const rate = timeline.sampleRate;
  const channelCount = Math.max(1, timeline.channelCount);
  const frames = timeline.length;
  const format = writableSampleFormat(store.getSnapshot().wavMetadata);
  const { path: written, asStored } = await streamTimeline(
    commands,
    timeline,
    format,
    active.path === "" ? null : active.path,
    saveAs,
    active.path === "" ? undefined : active.path,
  );
  // The header and every frame were written here or by the core on the page's word, so the
  // file holds exactly this many frames of this many channels at this rate.
  const savedTimeline = createFileTimeline(written, {
    sampleRate: rate,
    channels: channelCount,
    sampleCount: frames,
  });
  // The window the document holds, as the file just written holds it: every sample there went
  // through the encoder or was copied as stored (the core's conversions follow the encoder's
  // rules), so this gives what reading it back from the file would, without the round trip.
  const held = store.getSnapshot();
  const start = held.audioWindowStartSample;
  const count = Math.max(0, Math.min(loadedFrameCount(held), frames - start));
  const window =
    count > 0 && held.timeline === timeline
      ? windowAsWritten(
          held.channels.map((samples) =>
            samples.length === count ? samples : samples.subarray(0, count),
          ),
          start,
          format,
          asStored,
        )
      : null;

  store.update((now) => {
    // An edit that landed while the file was written keeps its timeline and stays unsaved.
    const unchanged = now.timeline === timeline;
    return saved(now, {
      file: { ...active, name: fileNameOf(written), path: written },
      metadata: {
        ...wavFormatFields(channelCount, rate, format),
        dataSize: frames * channelCount * Math.ceil(format.bitsPerSample / 8),
        duration: rate > 0 ? frames / rate : 0,
        sampleCount: frames,
      },
      undoHistory: historyAfterRewrite(now.undoHistory, written),
      written: unchanged
        ? {
            timeline: savedTimeline,
            channels:
              window !== null && now.audioWindowStartSample === start ? window : now.channels,
            startSample: now.audioWindowStartSample,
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
  const format = writableSampleFormat(state.wavMetadata);
  const bytes = encodeWav(state.channels, state.sampleRate, format);
  const path = active.path === "" ? null : active.path;
  // The recorder's metadata chunks of the file the document came from go back after the data.
  const written = await commands.saveAudioFile(path, bytes, saveAs, path ?? undefined);
  store.update((now) =>
    saved(now, {
      file: { ...active, name: fileNameOf(written), path: written },
      metadata: wavFormatFields(Math.max(1, state.channels.length), state.sampleRate, format),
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
