import { describe, expect, it } from "vitest";
import { AudioRangeCache, CachedRangeReader } from "./audio-range-cache";
import type { DocumentRangeReader, SampleBlock } from "./sample-block";

const RATE = 1000;

/** Frame f of channel c holds c * 10000 + f, so assembled blocks show where each frame came from. */
function block(start: number, count: number, channelCount = 1): SampleBlock {
  const channels = Array.from({ length: channelCount }, (_, c) =>
    Float32Array.from({ length: count }, (_, f) => c * 10_000 + start + f),
  );
  return { channels, startSample: start, sampleCount: count, duration: count / RATE };
}

function range(start: number, count: number, channel = 0): number[] {
  return Array.from({ length: count }, (_, f) => channel * 10_000 + start + f);
}

describe("AudioRangeCache lookups", () => {
  it("answers a range inside one block as views with its own duration", () => {
    const cache = new AudioRangeCache();
    const stored = block(100, 200, 2);
    cache.put("/a.wav", stored);
    const hit = cache.get("/a.wav", 150, 20, RATE);
    expect(hit?.startSample).toBe(150);
    expect(hit?.sampleCount).toBe(20);
    expect(hit?.duration).toBe(0.02);
    expect(Array.from(hit?.channels[1] ?? [])).toEqual(range(150, 20, 1));
    expect(hit?.channels[0].buffer).toBe(stored.channels[0].buffer);
  });

  it("assembles [100, 300) from blocks [0, 200) and [200, 400)", () => {
    const cache = new AudioRangeCache();
    cache.put("/a.wav", block(0, 200, 2));
    cache.put("/a.wav", block(200, 200, 2));
    const assembled = cache.get("/a.wav", 100, 200, RATE);
    expect(assembled?.startSample).toBe(100);
    expect(Array.from(assembled?.channels[0] ?? [])).toEqual(range(100, 200, 0));
    expect(Array.from(assembled?.channels[1] ?? [])).toEqual(range(100, 200, 1));
  });

  it("assembles from overlapping blocks stored out of order", () => {
    const cache = new AudioRangeCache();
    cache.put("/a.wav", block(150, 100));
    cache.put("/a.wav", block(0, 200));
    expect(Array.from(cache.get("/a.wav", 50, 190, RATE)?.channels[0] ?? [])).toEqual(
      range(50, 190),
    );
  });

  it.each([
    {
      label: "a gap between blocks",
      blocks: [block(0, 100), block(120, 100)],
      start: 50,
      count: 100,
    },
    { label: "another source's block", blocks: [block(0, 100)], start: 50, count: 100, path: "/b" },
    { label: "a zero count", blocks: [block(0, 100)], start: 10, count: 0 },
    { label: "a zero rate", blocks: [block(0, 100)], start: 10, count: 5, rate: 0 },
    {
      label: "a later piece with fewer channels",
      blocks: [block(0, 100, 2), block(100, 100, 1)],
      start: 50,
      count: 100,
    },
  ])("answers nothing for $label", ({ blocks, start, count, path, rate }) => {
    const cache = new AudioRangeCache();
    for (const b of blocks) cache.put("/a.wav", b);
    cache.put("/b", block(1000, 10));
    expect(cache.get(path ?? "/a.wav", start, count, rate ?? RATE)).toBeUndefined();
  });

  it("ignores blocks without a key, samples or channels", () => {
    const cache = new AudioRangeCache();
    cache.put("", block(0, 10));
    cache.put("/a.wav", block(0, 0));
    cache.put("/a.wav", { channels: [], startSample: 0, sampleCount: 10, duration: 0.01 });
    expect(cache.size).toBe(0);
    expect(cache.totalBytes).toBe(0);
  });
});

describe("AudioRangeCache eviction", () => {
  it("drops the oldest block when a 17th is added to a 16-block cache", () => {
    const cache = new AudioRangeCache();
    for (let i = 0; i < 17; i += 1) cache.put("/a.wav", block(i * 10, 10));
    expect(cache.size).toBe(16);
    expect(cache.totalBytes).toBe(16 * 40);
    expect(cache.get("/a.wav", 0, 10, RATE)).toBeUndefined();
    expect(cache.get("/a.wav", 10, 10, RATE)).toBeDefined();
  });

  it("keeps recently read blocks, including the pieces of an assembly", () => {
    const cache = new AudioRangeCache(Number.MAX_SAFE_INTEGER, 3);
    cache.put("/a.wav", block(0, 10));
    cache.put("/a.wav", block(10, 10));
    cache.put("/a.wav", block(20, 10));
    expect(cache.get("/a.wav", 5, 10, RATE)).toBeDefined(); // uses the two oldest
    cache.put("/a.wav", block(30, 10));
    expect(cache.get("/a.wav", 20, 10, RATE)).toBeUndefined();
    expect(cache.get("/a.wav", 0, 20, RATE)).toBeDefined();
  });

  it("refreshes a block that already covers a new one instead of storing it twice", () => {
    const cache = new AudioRangeCache(Number.MAX_SAFE_INTEGER, 2);
    cache.put("/a.wav", block(0, 100));
    cache.put("/a.wav", block(100, 100));
    cache.put("/a.wav", block(10, 20));
    expect(cache.size).toBe(2);
    cache.put("/a.wav", block(200, 10));
    expect(cache.get("/a.wav", 0, 100, RATE)).toBeDefined();
    expect(cache.get("/a.wav", 100, 1, RATE)).toBeUndefined();
  });

  it("evicts by bytes but never the newest block", () => {
    const cache = new AudioRangeCache(100, 16);
    cache.put("/a.wav", block(0, 20)); // 80 bytes
    cache.put("/a.wav", block(20, 10)); // 120 in all: the first goes
    expect(cache.size).toBe(1);
    expect(cache.totalBytes).toBe(40);
    cache.put("/a.wav", block(100, 50)); // 200 bytes alone
    expect(cache.size).toBe(1);
    expect(cache.totalBytes).toBe(200);
    expect(cache.get("/a.wav", 100, 50, RATE)).toBeDefined();
  });

  it("evicts the least recently used blocks at once when its budget shrinks", () => {
    const cache = new AudioRangeCache(1000, 16);
    cache.put("/a.wav", block(0, 20)); // 80 bytes each
    cache.put("/a.wav", block(20, 20));
    cache.put("/a.wav", block(40, 20));
    cache.get("/a.wav", 0, 20, RATE);
    cache.setMaxBytes(160);
    expect(cache.totalBytes).toBe(160);
    expect(cache.get("/a.wav", 20, 20, RATE)).toBeUndefined();
    expect(cache.get("/a.wav", 0, 20, RATE)).toBeDefined();
    expect(cache.get("/a.wav", 40, 20, RATE)).toBeDefined();
  });

  it("empties on clear", () => {
    const cache = new AudioRangeCache();
    cache.put("/a.wav", block(0, 10));
    cache.clear();
    expect(cache.size).toBe(0);
    expect(cache.totalBytes).toBe(0);
    expect(cache.get("/a.wav", 0, 10, RATE)).toBeUndefined();
  });
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A range reader whose answers the test releases by hand. */
function manualReader() {
  const calls: {
    start: number;
    count: number;
    answer: ReturnType<typeof deferred<SampleBlock>>;
  }[] = [];
  const read: DocumentRangeReader = (start, count) => {
    const answer = deferred<SampleBlock>();
    calls.push({ start, count, answer });
    return answer.promise;
  };
  return { read, calls };
}

describe("CachedRangeReader", () => {
  it("shares a read in flight and answers later calls from the cache", async () => {
    const { read, calls } = manualReader();
    const reader = new CachedRangeReader(read, RATE);
    const first = reader.read("timeline-1", 0, 100);
    const second = reader.read("timeline-1", 0, 100);
    expect(second).toBe(first);
    expect(calls).toHaveLength(1);
    calls[0].answer.resolve(block(0, 100));
    await first;
    const inside = await reader.read("timeline-1", 10, 20);
    expect(Array.from(inside.channels[0])).toEqual(range(10, 20));
    expect(calls).toHaveLength(1);
  });

  it("forgets cached blocks when the source key changes", async () => {
    const { read, calls } = manualReader();
    const reader = new CachedRangeReader(read, RATE);
    const first = reader.read("timeline-1", 0, 10);
    calls[0].answer.resolve(block(0, 10));
    await first;
    void reader.read("timeline-2", 0, 10);
    expect(calls).toHaveLength(2);
  });

  it("does not store a read that finishes after its source was replaced", async () => {
    const { read, calls } = manualReader();
    const cache = new AudioRangeCache();
    const reader = new CachedRangeReader(read, RATE, cache);
    const stale = reader.read("timeline-1", 0, 10);
    const fresh = reader.read("timeline-2", 50, 10);
    calls[0].answer.resolve(block(0, 10));
    calls[1].answer.resolve(block(50, 10));
    await Promise.all([stale, fresh]);
    expect(cache.size).toBe(1);
    expect(cache.get("timeline-1", 0, 10, RATE)).toBeUndefined();
  });

  it("keeps sharing the new source's read when an old read of the same range ends", async () => {
    const { read, calls } = manualReader();
    const reader = new CachedRangeReader(read, RATE);
    const stale = reader.read("timeline-1", 0, 10);
    const current = reader.read("timeline-2", 0, 10);
    calls[0].answer.resolve(block(0, 10));
    await stale;
    expect(reader.read("timeline-2", 0, 10)).toBe(current);
    expect(calls).toHaveLength(2);
  });

  it("retries after a failed read", async () => {
    const { read, calls } = manualReader();
    const reader = new CachedRangeReader(read, RATE);
    const failing = reader.read("timeline-1", 0, 10);
    calls[0].answer.reject(new Error("Partial reads are limited to 2000000 samples per channel."));
    await expect(failing).rejects.toThrow("Partial reads are limited");
    void reader.read("timeline-1", 0, 10);
    expect(calls).toHaveLength(2);
  });

  it("keeps nothing once released, not even a read that ends afterwards", async () => {
    const { read, calls } = manualReader();
    const cache = new AudioRangeCache();
    const reader = new CachedRangeReader(read, RATE, cache);
    const held = reader.read("timeline-1", 0, 10);
    calls[0].answer.resolve(block(0, 10));
    await held;
    const late = reader.read("timeline-1", 50, 10);
    reader.release();
    expect(cache.size).toBe(0);
    calls[1].answer.resolve(block(50, 10));
    await late;
    expect(cache.size).toBe(0);
    // The same source read again goes back to the reader.
    void reader.read("timeline-1", 0, 10);
    expect(calls).toHaveLength(3);
  });

  it("fails without a range reader", async () => {
    const reader = new CachedRangeReader(undefined, RATE);
    await expect(reader.read("timeline-1", 0, 10)).rejects.toThrow(
      "No progressive audio source is available.",
    );
  });
});
