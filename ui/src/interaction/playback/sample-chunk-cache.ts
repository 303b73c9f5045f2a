// Four-second chunks of a playback source kept in memory for the stream players, least recently
// used first, within a byte bound; reads in flight are shared. It renders nothing and owns no
// clock: players ask it for samples and for the chunks they will need next.

import type { PlaybackSource, SourceBlock } from "./playback-source";

export const MAX_CHUNK_CACHE_BYTES = 32 * 1024 * 1024;
export const CHUNK_SECONDS = 4;
export const PREFETCH_SECONDS = 1;

interface CachedChunk {
  readonly block: SourceBlock;
  readonly byteLength: number;
}

export class SampleChunkCache {
  private chunks: CachedChunk[] = [];
  private cacheBytes = 0;
  private readonly pendingChunks = new Map<string, Promise<SourceBlock | null>>();

  constructor(
    private readonly source: PlaybackSource,
    private readonly maxCacheBytes = MAX_CHUNK_CACHE_BYTES,
  ) {}

  get chunkLength(): number {
    return Math.max(1, Math.floor(this.source.sampleRate * CHUNK_SECONDS));
  }

  get totalSamples(): number {
    return this.source.totalSamples;
  }

  get byteSize(): number {
    return this.cacheBytes;
  }

  /** Start samples of the cached chunks, least recently used first. */
  cachedStarts(): number[] {
    return this.chunks.map((chunk) => chunk.block.startSample);
  }

  /** The sample of `channel` at `sample`, or undefined when its chunk is not cached. */
  sampleAt(channel: number, sample: number): number | undefined {
    const index = this.chunks.findIndex(
      ({ block }) => sample >= block.startSample && sample < block.startSample + block.sampleCount,
    );
    if (index < 0) return undefined;
    const chunk = this.chunks[index];
    if (index !== this.chunks.length - 1) {
      this.chunks.splice(index, 1);
      this.chunks.push(chunk);
    }
    return chunk.block.channels[channel]?.[sample - chunk.block.startSample];
  }

  /** Resolves with the chunk holding `sample` (null past the end or when the read fails). */
  ensureChunk(sample: number): Promise<SourceBlock | null> {
    const total = this.totalSamples;
    const clamped = Math.min(Math.max(0, Math.floor(sample)), total);
    const cached = this.chunks.find(
      ({ block }) =>
        clamped >= block.startSample && clamped < block.startSample + block.sampleCount,
    );
    if (cached) return Promise.resolve(cached.block);
    const start = clamped - (clamped % this.chunkLength);
    const count = Math.min(this.chunkLength, total - start);
    if (count <= 0) return Promise.resolve(null);
    const key = `${start}:${count}`;
    const pending = this.pendingChunks.get(key);
    if (pending) return pending;
    const read = this.source
      .readSampleRange(start, count)
      .then((block) => {
        this.store(block);
        return block;
      })
      .catch(() => null)
      .finally(() => this.pendingChunks.delete(key));
    this.pendingChunks.set(key, read);
    return read;
  }

  /** Keeps the chunk of `sample` coming, and the next one when less than a second remains. */
  ensureBuffered(sample: number): void {
    void this.ensureChunk(sample);
    const chunkLength = this.chunkLength;
    const chunkEnd = Math.floor(Math.max(0, sample) / chunkLength + 1) * chunkLength;
    if (chunkEnd - sample < this.source.sampleRate * PREFETCH_SECONDS) {
      void this.ensureChunk(chunkEnd);
    }
  }

  clear(): void {
    this.chunks = [];
    this.cacheBytes = 0;
  }

  private store(block: SourceBlock): void {
    const blockEnd = block.startSample + block.sampleCount;
    const covered = this.chunks.some(
      ({ block: held }) =>
        held.startSample <= block.startSample && held.startSample + held.sampleCount >= blockEnd,
    );
    if (covered) return;
    const byteLength = block.channels.reduce((sum, channel) => sum + channel.byteLength, 0);
    this.chunks.push({ block, byteLength });
    this.cacheBytes += byteLength;
    while (this.chunks.length > 1 && this.cacheBytes > this.maxCacheBytes) {
      const dropped = this.chunks.shift();
      if (dropped) this.cacheBytes -= dropped.byteLength;
    }
  }
}
