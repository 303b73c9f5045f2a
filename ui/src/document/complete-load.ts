// How much of a file is read when it opens: whether it may be held whole in memory, the size of
// the first read that gives the first picture, and the chunked load of a whole range. It reads
// only through the reader it is given and changes no document state.

import { MAX_FRAMES_PER_READ } from "./edit-timeline";
import type { DocumentRangeReader, SampleBlock } from "./sample-block";

/** Longest stretch of a long file read for its first picture, in seconds. */
export const MAX_PREVIEW_SECONDS = 30;
/** Largest "data" chunk, and largest frames × channels × 4, held whole in memory. */
export const COMPLETE_LOAD_LIMIT_BYTES = 33_554_432;

function positiveFinite(value: number): boolean {
  return value > 0 && Number.isFinite(value);
}

export function canLoadCompletely(
  dataSize: number,
  sampleCount: number,
  channels: number,
): boolean {
  const memory = sampleCount * channels * 4;
  return (
    dataSize > 0 &&
    dataSize <= COMPLETE_LOAD_LIMIT_BYTES &&
    sampleCount > 0 &&
    channels > 0 &&
    Number.isFinite(memory) &&
    memory <= COMPLETE_LOAD_LIMIT_BYTES
  );
}

export interface InitialReadPlan {
  /** The file may be held whole. */
  readonly complete: boolean;
  /** Frames [0, previewFrames) are read first; 0 reads nothing. */
  readonly previewFrames: number;
  /** The first view's duration: the initial duration, shortened to what the first read holds. */
  readonly viewDuration: number;
}

/**
 * The first read of a file. A file that may be held whole and fits in one read is read whole;
 * otherwise at most 2,000,000 frames and 30 s of the initial view are read.
 */
export function planInitialRead(
  metadata: {
    readonly dataSize: number;
    readonly sampleCount: number;
    readonly channels: number;
    readonly sampleRate: number;
  },
  initialDuration: number,
): InitialReadPlan {
  const { sampleCount, sampleRate } = metadata;
  const complete = canLoadCompletely(metadata.dataSize, sampleCount, metadata.channels);
  let previewFrames: number;
  if (complete && sampleCount <= MAX_FRAMES_PER_READ) {
    previewFrames = sampleCount;
  } else if (
    !positiveFinite(initialDuration) ||
    !positiveFinite(sampleRate) ||
    !positiveFinite(sampleCount)
  ) {
    previewFrames = 0;
  } else {
    previewFrames = Math.min(
      sampleCount,
      MAX_FRAMES_PER_READ,
      Math.ceil(Math.min(initialDuration, MAX_PREVIEW_SECONDS) * sampleRate),
    );
  }
  const viewDuration =
    previewFrames <= 0 ? initialDuration : Math.min(initialDuration, previewFrames / sampleRate);
  return { complete, previewFrames, viewDuration };
}

export interface CompleteLoadOptions {
  readonly start?: number;
  readonly chunkFrames?: number;
  /** Awaited after every chunk so that the window stays responsive. */
  readonly yieldBetweenChunks: () => Promise<void>;
}

/**
 * Reads frames [start, start + sampleCount) chunk after chunk into one array per channel. The
 * channel count is that of the first chunk; frames a reader does not deliver stay silent.
 */
export async function loadCompleteAudio(
  reader: DocumentRangeReader,
  sampleCount: number,
  sampleRate: number,
  options: CompleteLoadOptions,
): Promise<SampleBlock> {
  const start = options.start ?? 0;
  const chunk = options.chunkFrames ?? MAX_FRAMES_PER_READ;
  if (!(sampleCount > 0) || !(sampleRate > 0) || !(chunk > 0)) {
    return { channels: [], duration: 0, sampleCount: 0, startSample: start };
  }
  let channels: Float32Array[] | null = null;
  for (let done = 0; done < sampleCount; done += chunk) {
    const frames = Math.min(chunk, sampleCount - done);
    const piece = await reader(start + done, frames);
    channels ??= piece.channels.map(() => new Float32Array(sampleCount));
    channels.forEach((target, c) => {
      const source = piece.channels[c];
      if (source !== undefined) target.set(source.subarray(0, frames), done);
    });
    await options.yieldBetweenChunks();
  }
  return {
    channels: channels ?? [],
    duration: sampleCount / sampleRate,
    sampleCount,
    startSample: start,
  };
}

/**
 * A reader that takes the frames `held` already holds (the first read of the file) from memory
 * and reads only the others, so a whole-file load does not fetch its first chunk twice.
 */
export function readerOverHeldBlock(
  held: SampleBlock,
  reader: DocumentRangeReader,
  sampleRate: number,
): DocumentRangeReader {
  const heldEnd = held.startSample + held.sampleCount;
  return async (start, count) => {
    if (start < held.startSample || start >= heldEnd || held.channels.length === 0) {
      return reader(start, count);
    }
    const fromMemory = Math.min(count, heldEnd - start);
    const offset = start - held.startSample;
    const head = held.channels.map((channel) => channel.subarray(offset, offset + fromMemory));
    if (fromMemory === count) {
      return {
        channels: head,
        startSample: start,
        sampleCount: count,
        duration: count / sampleRate,
      };
    }
    const rest = await reader(start + fromMemory, count - fromMemory);
    const channels = head.map((part, c) => {
      const joined = new Float32Array(count);
      joined.set(part);
      const tail = rest.channels[c];
      if (tail !== undefined) joined.set(tail.subarray(0, count - fromMemory), fromMemory);
      return joined;
    });
    return { channels, startSample: start, sampleCount: count, duration: count / sampleRate };
  };
}
