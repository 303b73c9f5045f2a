// Least-recently-used cache of computed spectrogram tiles, shared by every plan of the main
// window. It stores results and shares computations in flight; it never computes anything.
import type { CacheBudgetRule } from "../document/memory-budget";
import { tileSampleExtent, type SpectrogramTileRequest } from "./spectrogram-plan";
import type { SpectrogramResult } from "../spectral/spectrogram-frames";

export const SPECTROGRAM_TILE_CACHE_ENTRIES = 64;
/**
 * One tile at the 95 % overlap cap holds tens of MiB of levels, so a bound in tiles alone could
 * keep gigabytes; the byte budget evicts the least recently used finished tiles beyond it.
 */
export const SPECTROGRAM_TILE_CACHE_BYTES = 512 * 1024 * 1024;
/** Tiles take 1/32 of the machine: 256 MiB on 8 GiB, the whole 512 MiB from 16 GiB up. */
export const SPECTROGRAM_TILE_CACHE_BUDGET: CacheBudgetRule = {
  fraction: 1 / 32,
  floorBytes: 64 * 1024 * 1024,
  ceilingBytes: SPECTROGRAM_TILE_CACHE_BYTES,
};

interface CacheEntry {
  /** Pending while computing; once settled it resolves at once to the stored result. */
  result: Promise<SpectrogramResult>;
  settled: boolean;
  byteLength: number;
}

/**
 * The cache key of a tile request: what decides the frames, in a fixed order. Only the samples
 * the frames are computed from count, so a tile asked for from a short preview and later from
 * the whole channel is the same tile.
 */
export function spectrogramTileCacheKey(request: SpectrogramTileRequest): string {
  const extent = tileSampleExtent(request);
  return [
    // Tagged so that a source key can never read as an audio version.
    request.sourceKey !== undefined
      ? `source ${request.sourceKey}`
      : `version ${request.audioVersion}`,
    request.lane,
    extent.startSample,
    extent.endSample,
    request.startSample,
    request.endSample,
    request.fftSize,
    request.overlap,
    request.windowKind,
  ].join("|");
}

export function spectrogramByteLength(spectrogram: SpectrogramResult): number {
  let total = 0;
  for (const frame of spectrogram.frames) total += frame.byteLength;
  return total;
}

export class SpectrogramTileCache {
  // A Map iterates in insertion order: the first key is the least recently used.
  private readonly entries = new Map<string, CacheEntry>();
  private bytes = 0;

  constructor(
    private readonly maxEntries = SPECTROGRAM_TILE_CACHE_ENTRIES,
    private maxBytes = SPECTROGRAM_TILE_CACHE_BYTES,
  ) {}

  get size(): number {
    return this.entries.size;
  }

  get totalBytes(): number {
    return this.bytes;
  }

  /**
   * The finished result for `key`, the computation already in flight for it, or a new one from
   * `compute`. A failed computation leaves no entry behind, so the next caller tries again.
   */
  get(key: string, compute: () => Promise<SpectrogramResult>): Promise<SpectrogramResult> {
    const existing = this.entries.get(key);
    if (existing !== undefined) {
      this.entries.delete(key);
      this.entries.set(key, existing);
      return existing.result;
    }
    const entry: CacheEntry = {
      settled: false,
      byteLength: 0,
      result: compute().then(
        (spectrogram) => {
          this.settle(key, entry, spectrogram);
          return spectrogram;
        },
        (error: unknown) => {
          if (this.entries.get(key) === entry) this.entries.delete(key);
          throw error;
        },
      ),
    };
    this.entries.set(key, entry);
    while (this.entries.size > this.maxEntries) this.removeOldest();
    return entry.result;
  }

  clear(): void {
    this.entries.clear();
    this.bytes = 0;
  }

  /** A new byte budget, evicting the least recently used finished tiles beyond it at once. */
  setMaxBytes(maxBytes: number): void {
    this.maxBytes = Math.max(0, maxBytes);
    this.evictBeyondBudget(undefined);
  }

  private settle(key: string, entry: CacheEntry, spectrogram: SpectrogramResult): void {
    entry.settled = true;
    // An entry evicted or cleared while in flight stays out of the cache.
    if (this.entries.get(key) !== entry) return;
    entry.byteLength = spectrogramByteLength(spectrogram);
    this.bytes += entry.byteLength;
    // The tile just computed stays, even alone over the budget: a caller waits for it.
    this.evictBeyondBudget(entry);
  }

  private evictBeyondBudget(keep: CacheEntry | undefined): void {
    for (const [key, entry] of this.entries) {
      if (this.bytes <= this.maxBytes) break;
      if (entry === keep || !entry.settled) continue;
      this.entries.delete(key);
      this.bytes -= entry.byteLength;
    }
  }

  private removeOldest(): void {
    const oldest = this.entries.entries().next();
    if (oldest.done === true) return;
    const [key, entry] = oldest.value;
    this.entries.delete(key);
    this.bytes -= entry.byteLength;
  }
}

/** The main window's cache, shared by all plans. */
export const spectrogramTileCache = new SpectrogramTileCache();

/** Forgets every tile; called when the document's samples change under the same keys. */
export function clearSpectrogramTileCache(): void {
  spectrogramTileCache.clear();
}
