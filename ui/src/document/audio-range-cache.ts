// A least-recently-used cache of sample blocks keyed by source, which answers a range from one
// block or by stitching neighbouring blocks together, and the cached range reader built on it.
// It never reads by itself beyond the reader it is given, and never copies a block it stores.

import type { CacheBudgetRule } from "./memory-budget";
import type { DocumentRangeReader, SampleBlock } from "./sample-block";

export const DEFAULT_RANGE_CACHE_MAX_BYTES = 64 * 1024 * 1024;
export const DEFAULT_RANGE_CACHE_MAX_ENTRIES = 16;

export const SPECTROGRAM_RANGE_CACHE_MAX_BYTES = 134_217_728;
export const SPECTROGRAM_RANGE_CACHE_MAX_ENTRIES = 96;
/** The display's range cache takes 1/128 of the machine: 128 MiB from 16 GiB up. */
export const SPECTROGRAM_RANGE_CACHE_BUDGET: CacheBudgetRule = {
  fraction: 1 / 128,
  floorBytes: 32 * 1024 * 1024,
  ceilingBytes: SPECTROGRAM_RANGE_CACHE_MAX_BYTES,
};

export const NO_PROGRESSIVE_SOURCE_MESSAGE = "No progressive audio source is available.";

export interface RangeCacheEntry extends SampleBlock {
  /** The source key the block belongs to. */
  readonly path: string;
  /** Sum of the channel arrays' byte lengths. */
  readonly byteLength: number;
}

function entryEnd(entry: RangeCacheEntry): number {
  return entry.startSample + entry.sampleCount;
}

interface Piece {
  readonly entry: RangeCacheEntry;
  readonly from: number;
  readonly to: number;
}

/**
 * Blocks answered by `get` may be views on stored arrays: callers must treat them as read-only.
 */
export class AudioRangeCache {
  private maxBytes: number;
  private readonly maxEntries: number;
  private entries: RangeCacheEntry[] = [];
  private bytes = 0;

  constructor(
    maxBytes: number = DEFAULT_RANGE_CACHE_MAX_BYTES,
    maxEntries: number = DEFAULT_RANGE_CACHE_MAX_ENTRIES,
  ) {
    this.maxBytes = Math.max(0, maxBytes);
    this.maxEntries = Math.max(1, Math.floor(maxEntries));
  }

  get totalBytes(): number {
    return this.bytes;
  }

  get size(): number {
    return this.entries.length;
  }

  /** Frames [start, start + count) of `path`, or undefined when the cached blocks lack some. */
  get(path: string, start: number, count: number, sampleRate: number): SampleBlock | undefined {
    if (!(count > 0) || !(sampleRate > 0)) return undefined;
    const end = start + count;
    const duration = count / sampleRate;

    const index = this.entries.findIndex(
      (entry) => entry.path === path && entry.startSample <= start && end <= entryEnd(entry),
    );
    if (index >= 0) {
      const entry = this.touch([index])[0];
      const offset = start - entry.startSample;
      return {
        channels: entry.channels.map((channel) => channel.subarray(offset, offset + count)),
        startSample: start,
        sampleCount: count,
        duration,
      };
    }

    const pieces = this.findPieces(path, start, end);
    if (pieces === undefined) return undefined;
    const channelCount = pieces[0].entry.channels.length;
    if (channelCount === 0) return undefined;
    const channels = Array.from({ length: channelCount }, () => new Float32Array(count));
    for (const { entry, from, to } of pieces) {
      for (let c = 0; c < channelCount; c += 1) {
        const source = entry.channels[c];
        if (source === undefined) return undefined;
        channels[c].set(
          source.subarray(from - entry.startSample, to - entry.startSample),
          from - start,
        );
      }
    }
    this.touch(pieces.map((piece) => this.entries.indexOf(piece.entry)));
    return { channels, startSample: start, sampleCount: count, duration };
  }

  /** Stores a block under `path`; a block already covered only refreshes the covering entry. */
  put(path: string, block: SampleBlock): void {
    if (path === "" || block.channels.length === 0) return;
    // A block whose arrays are shorter than it claims is stored for the frames it really holds.
    const frames = Math.min(block.sampleCount, ...block.channels.map((channel) => channel.length));
    if (!(frames > 0)) return;
    const end = block.startSample + frames;
    const covering = this.entries.findIndex(
      (entry) =>
        entry.path === path && entry.startSample <= block.startSample && end <= entryEnd(entry),
    );
    if (covering >= 0) {
      this.touch([covering]);
      return;
    }
    const byteLength = block.channels.reduce((sum, channel) => sum + channel.byteLength, 0);
    this.entries.push({
      channels: block.channels,
      startSample: block.startSample,
      sampleCount: frames,
      duration: block.duration,
      path,
      byteLength,
    });
    this.bytes += byteLength;
    this.evict();
  }

  clear(): void {
    this.entries = [];
    this.bytes = 0;
  }

  /** A new byte budget, evicting the least recently used blocks beyond it at once. */
  setMaxBytes(maxBytes: number): void {
    this.maxBytes = Math.max(0, maxBytes);
    this.evict();
  }

  /** Walks the blocks of `path` from `start`, each time taking the first block that holds m. */
  private findPieces(path: string, start: number, end: number): Piece[] | undefined {
    const candidates = this.entries
      .filter((entry) => entry.path === path)
      .sort((a, b) => a.startSample - b.startSample);
    const pieces: Piece[] = [];
    let m = start;
    while (m < end) {
      const entry = candidates.find((e) => e.startSample <= m && m < entryEnd(e));
      if (entry === undefined) return undefined;
      const to = Math.min(end, entryEnd(entry));
      pieces.push({ entry, from: m, to });
      m = to;
    }
    return pieces.length > 0 ? pieces : undefined;
  }

  /** Moves the entries at these positions to the most recent end, highest position first. */
  private touch(positions: readonly number[]): RangeCacheEntry[] {
    const ordered = [...new Set(positions)].sort((a, b) => b - a);
    const moved = ordered.map((position) => this.entries.splice(position, 1)[0]);
    this.entries.push(...moved);
    return moved;
  }

  private evict(): void {
    // The newest block stays even when it alone exceeds the byte limit.
    while (
      this.entries.length > 1 &&
      (this.entries.length > this.maxEntries || this.bytes > this.maxBytes)
    ) {
      const dropped = this.entries.shift();
      if (dropped !== undefined) this.bytes -= dropped.byteLength;
    }
  }
}

/**
 * Reads document ranges through a range cache, sharing reads in flight for the same range. A
 * change of source key (the document's content changed) forgets everything read before.
 */
export class CachedRangeReader {
  private readonly cache: AudioRangeCache;
  private readonly inFlight = new Map<string, Promise<SampleBlock>>();
  private sourceKey: string | undefined;

  constructor(
    private readonly readRange: DocumentRangeReader | undefined,
    private readonly sampleRate: number,
    cache: AudioRangeCache = new AudioRangeCache(
      SPECTROGRAM_RANGE_CACHE_MAX_BYTES,
      SPECTROGRAM_RANGE_CACHE_MAX_ENTRIES,
    ),
  ) {
    this.cache = cache;
  }

  /** Forgets every block and every read in flight, so that nothing read before is kept. */
  release(): void {
    this.cache.clear();
    this.inFlight.clear();
    this.sourceKey = undefined;
  }

  setMaxBytes(maxBytes: number): void {
    this.cache.setMaxBytes(maxBytes);
  }

  read(sourceKey: string, start: number, count: number): Promise<SampleBlock> {
    if (sourceKey !== this.sourceKey) {
      this.release();
      this.sourceKey = sourceKey;
    }
    const cached = this.cache.get(sourceKey, start, count, this.sampleRate);
    if (cached !== undefined) return Promise.resolve(cached);

    const requestKey = `${start}:${count}`;
    const pending = this.inFlight.get(requestKey);
    if (pending !== undefined) return pending;

    const readRange = this.readRange;
    if (readRange === undefined) return Promise.reject(new Error(NO_PROGRESSIVE_SOURCE_MESSAGE));

    const request = readRange(start, count).then(
      (block) => {
        // A read that outlived its source must not fill the cache of the new one.
        if (this.sourceKey === sourceKey) this.cache.put(sourceKey, block);
        this.settle(requestKey, request);
        return block;
      },
      (error: unknown) => {
        this.settle(requestKey, request);
        throw error;
      },
    );
    this.inFlight.set(requestKey, request);
    return request;
  }

  private settle(requestKey: string, request: Promise<SampleBlock>): void {
    if (this.inFlight.get(requestKey) === request) this.inFlight.delete(requestKey);
  }
}
