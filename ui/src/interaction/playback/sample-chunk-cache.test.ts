import { describe, expect, it } from "vitest";
import { ArraySource, ramp, settle } from "./playback-test-support";
import { SampleChunkCache } from "./sample-chunk-cache";

// At 10 samples per second a chunk is 40 samples: 160 bytes for one float channel.
const RATE = 10;
const CHUNK_BYTES = 160;

describe("SampleChunkCache", () => {
  it("drops the least recently used chunk when the byte bound is passed", async () => {
    const cache = new SampleChunkCache(new ArraySource([ramp(200)], RATE), 2 * CHUNK_BYTES);
    await cache.ensureChunk(0);
    await cache.ensureChunk(40);
    expect(cache.sampleAt(0, 5)).toBe(5); // chunk 0 becomes the most recent
    await cache.ensureChunk(85);
    expect(cache.cachedStarts()).toEqual([0, 80]);
    expect(cache.byteSize).toBe(2 * CHUNK_BYTES);
    expect(cache.sampleAt(0, 45)).toBeUndefined();
  });

  it("keeps one chunk even when it alone exceeds the bound", async () => {
    const cache = new SampleChunkCache(new ArraySource([ramp(200), ramp(200)], RATE), 10);
    await cache.ensureChunk(0);
    await cache.ensureChunk(50);
    expect(cache.cachedStarts()).toEqual([40]);
    expect(cache.sampleAt(1, 50)).toBe(50);
  });

  it("shares a read in flight for the same chunk", async () => {
    const source = new ArraySource([ramp(200)], RATE);
    source.hold = true;
    const cache = new SampleChunkCache(source);
    const first = cache.ensureChunk(3);
    const second = cache.ensureChunk(39);
    source.releaseHeld();
    expect(await first).toBe(await second);
    expect(source.reads).toEqual(["0:40"]);
    await cache.ensureChunk(20);
    expect(source.reads).toEqual(["0:40"]);
  });

  it.each([
    { what: "a short last chunk", total: 100, sample: 95, reads: ["80:20"], found: true },
    {
      what: "a sample past the end, clamped",
      total: 100,
      sample: 500,
      reads: ["80:20"],
      found: true,
    },
    { what: "the end of an exact multiple", total: 80, sample: 80, reads: [], found: false },
  ])("reads $what", async ({ total, sample, reads, found }) => {
    const source = new ArraySource([ramp(total)], RATE);
    const block = await new SampleChunkCache(source).ensureChunk(sample);
    expect(source.reads).toEqual(reads);
    expect(block !== null).toBe(found);
  });

  it("prefetches the next chunk only when less than a second remains", async () => {
    const source = new ArraySource([ramp(200)], RATE);
    const cache = new SampleChunkCache(source);
    cache.ensureBuffered(30);
    await settle();
    expect(source.reads).toEqual(["0:40"]);
    cache.ensureBuffered(31);
    await settle();
    expect(source.reads).toEqual(["0:40", "40:40"]);
  });

  it("answers null for a failed read and tries again next time", async () => {
    const source = new ArraySource([ramp(200)], RATE);
    source.failing = true;
    const cache = new SampleChunkCache(source);
    expect(await cache.ensureChunk(0)).toBeNull();
    source.failing = false;
    expect((await cache.ensureChunk(0))?.startSample).toBe(0);
    expect(source.reads).toEqual(["0:40", "0:40"]);
  });
});
