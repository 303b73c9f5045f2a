import { describe, expect, it, vi } from "vitest";
import type { SpectrogramTileRequest } from "./spectrogram-plan";
import {
  SPECTROGRAM_TILE_CACHE_ENTRIES,
  SpectrogramTileCache,
  spectrogramTileCacheKey,
} from "./spectrogram-tile-cache";
import type { SpectrogramResult } from "../spectral/spectrogram-frames";

/** A result of `frameCount` frames of 4 bins: 16 bytes per frame. */
function result(frameCount: number, startSample = 0): SpectrogramResult {
  const levels = new Float32Array(frameCount * 4);
  const frames = Array.from({ length: frameCount }, (_, i) => levels.subarray(i * 4, i * 4 + 4));
  return { frames, hopSize: 4, fftSize: 8, startSample };
}

function deferredResult() {
  let resolve!: (value: SpectrogramResult) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<SpectrogramResult>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

async function fill(cache: SpectrogramTileCache, keys: string[], frameCount = 1): Promise<void> {
  for (const key of keys) await cache.get(key, () => Promise.resolve(result(frameCount)));
}

const keys = (from: number, to: number) =>
  Array.from({ length: to - from }, (_, i) => `tile-${from + i}`);

describe("SpectrogramTileCache", () => {
  it("computes a tile once and shares it while pending and after", async () => {
    const cache = new SpectrogramTileCache();
    const pending = deferredResult();
    const compute = vi.fn(() => pending.promise);
    const first = cache.get("a", compute);
    const second = cache.get("a", compute);
    const tile = result(2);
    pending.resolve(tile);
    expect(await first).toBe(tile);
    expect(await second).toBe(tile);
    expect(await cache.get("a", compute)).toBe(tile);
    expect(compute).toHaveBeenCalledTimes(1);
  });

  it("evicts the least recently used tile at the 65th distinct one", async () => {
    const cache = new SpectrogramTileCache();
    await fill(cache, keys(0, SPECTROGRAM_TILE_CACHE_ENTRIES));
    // Using tile-0 again makes tile-1 the oldest.
    await fill(cache, ["tile-0", "tile-64"]);
    expect(cache.size).toBe(64);
    const recompute = vi.fn(() => Promise.resolve(result(1)));
    await cache.get("tile-0", recompute);
    expect(recompute).not.toHaveBeenCalled();
    await cache.get("tile-1", recompute);
    expect(recompute).toHaveBeenCalledTimes(1);
  });

  it("drops an evicted pending tile without counting it when it completes", async () => {
    const cache = new SpectrogramTileCache(2);
    const pending = deferredResult();
    const waiting = cache.get("slow", () => pending.promise);
    await fill(cache, ["b", "c"]);
    const tile = result(5);
    pending.resolve(tile);
    expect(await waiting).toBe(tile);
    expect(cache.size).toBe(2);
    expect(cache.totalBytes).toBe(2 * 16);
  });

  it("forgets a failed tile so the next caller computes it again", async () => {
    const cache = new SpectrogramTileCache();
    await expect(cache.get("a", () => Promise.reject(new Error("worker died")))).rejects.toThrow(
      "worker died",
    );
    expect(cache.size).toBe(0);
    const tile = result(1);
    expect(await cache.get("a", () => Promise.resolve(tile))).toBe(tile);
  });

  it("keeps its levels within the byte budget, least recently used out first", async () => {
    // Budget of 10 frames; tiles of 4 frames (64 bytes) each.
    const cache = new SpectrogramTileCache(64, 160);
    await fill(cache, ["a", "b"], 4);
    expect(cache.totalBytes).toBe(128);
    await fill(cache, ["a", "c"], 4);
    expect(cache.size).toBe(2);
    expect(cache.totalBytes).toBe(128);
    const recompute = vi.fn(() => Promise.resolve(result(4)));
    await cache.get("a", recompute);
    expect(recompute).not.toHaveBeenCalled();
    await cache.get("b", recompute);
    expect(recompute).toHaveBeenCalledTimes(1);
  });

  it("keeps pending tiles and a single tile larger than the budget", async () => {
    const cache = new SpectrogramTileCache(64, 100);
    const pending = deferredResult();
    void cache.get("pending", () => pending.promise);
    await fill(cache, ["small"], 2);
    await fill(cache, ["huge"], 20);
    expect(cache.size).toBe(2);
    expect(cache.totalBytes).toBe(320);
    pending.resolve(result(1));
    // The huge tile is now the oldest finished one and goes; the one just completed stays.
    await vi.waitFor(() => expect(cache.totalBytes).toBe(16));
    expect(cache.size).toBe(1);
  });

  it("evicts finished tiles beyond a smaller budget at once, keeping pending ones", async () => {
    const cache = new SpectrogramTileCache(64, 1000);
    const pending = deferredResult();
    void cache.get("pending", () => pending.promise);
    await fill(cache, ["a", "b", "c"], 4); // 64 bytes each
    await fill(cache, ["a"], 4);
    cache.setMaxBytes(128);
    expect(cache.totalBytes).toBe(128);
    expect(cache.size).toBe(3);
    const recompute = vi.fn(() => Promise.resolve(result(4)));
    await cache.get("a", recompute);
    await cache.get("c", recompute);
    expect(recompute).not.toHaveBeenCalled();
    await cache.get("b", recompute);
    expect(recompute).toHaveBeenCalledTimes(1);
  });

  it("clear forgets finished tiles and lets pending ones complete outside", async () => {
    const cache = new SpectrogramTileCache();
    const pending = deferredResult();
    const waiting = cache.get("slow", () => pending.promise);
    await fill(cache, ["a"]);
    cache.clear();
    pending.resolve(result(3));
    await waiting;
    expect(cache.size).toBe(0);
    expect(cache.totalBytes).toBe(0);
  });
});

describe("spectrogramTileCacheKey", () => {
  const base: SpectrogramTileRequest = {
    audioVersion: 3,
    channel: new Float32Array(100),
    channelStartSample: 10,
    startSample: 20,
    endSample: 60,
    fftSize: 16,
    lane: 1,
    overlap: 62.5,
    windowKind: "hann",
  };

  it("ignores the sample values and any samples held beyond the tile's margin", () => {
    // The tile [20, 60) with 16 samples of margin is computed from [10, 76) of this channel.
    const same: Partial<SpectrogramTileRequest>[] = [
      { channel: new Float32Array(100).fill(1) },
      { channel: new Float32Array(66) },
    ];
    for (const change of same) {
      expect(spectrogramTileCacheKey({ ...base, ...change })).toBe(spectrogramTileCacheKey(base));
    }
  });

  it.each<[string, Partial<SpectrogramTileRequest>]>([
    ["audio version", { audioVersion: 4 }],
    ["source key", { sourceKey: "3" }],
    ["channel ending inside the margin", { channel: new Float32Array(65) }],
    ["channel start", { channelStartSample: 11 }],
    ["tile start", { startSample: 21 }],
    ["tile end", { endSample: 61 }],
    ["FFT size", { fftSize: 32 }],
    ["channel index", { lane: 0 }],
    ["overlap", { overlap: 62.6 }],
    ["window", { windowKind: "blackman" }],
  ])("changes with the %s", (_label, change) => {
    expect(spectrogramTileCacheKey({ ...base, ...change })).not.toBe(spectrogramTileCacheKey(base));
  });
});
