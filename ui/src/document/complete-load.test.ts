import { describe, expect, it, vi } from "vitest";
import {
  canLoadCompletely,
  loadCompleteAudio,
  planInitialRead,
  readerOverHeldBlock,
} from "./complete-load";
import type { DocumentRangeReader, SampleBlock } from "./sample-block";

describe("canLoadCompletely", () => {
  it.each([
    // dataSize, frames, channels, expected
    ["16-bit mono at the memory limit", 16_777_216, 8_388_608, 1, true],
    ["16-bit mono one frame over", 16_777_218, 8_388_609, 1, false],
    ["16-bit stereo at the limit", 16_777_216, 4_194_304, 2, true],
    ["64-bit float mono at both limits", 33_554_432, 4_194_304, 1, true],
    ["a data chunk one byte too large", 33_554_433, 1000, 1, false],
    ["an empty data chunk", 0, 0, 1, false],
    ["no channels", 100, 50, 0, false],
    ["an endless frame count", 100, Infinity, 1, false],
  ])("%s", (_label, dataSize, frames, channels, expected) => {
    expect(canLoadCompletely(dataSize, frames, channels)).toBe(expected);
  });
});

describe("planInitialRead", () => {
  const file = (seconds: number, rate: number, channels = 1) => ({
    sampleCount: seconds * rate,
    sampleRate: rate,
    channels,
    dataSize: seconds * rate * channels * 2,
  });

  it.each([
    {
      label: "a short file is read whole in one go",
      metadata: file(2, 44100),
      initial: 1,
      expected: { complete: true, previewFrames: 88200, viewDuration: 1 },
    },
    {
      // 3,840,000 frames fit in memory but not in one read.
      label: "10 s at 384 kHz reads its first 2,000,000 frames",
      metadata: file(10, 384000),
      initial: 10,
      expected: { complete: true, previewFrames: 2_000_000, viewDuration: 2_000_000 / 384000 },
    },
    {
      label: "a short initial view of a large file reads only that view",
      metadata: file(300, 384000, 2),
      initial: 1,
      expected: { complete: false, previewFrames: 384000, viewDuration: 1 },
    },
    {
      label: "a whole-file view of a long file at a low rate stops at 30 s",
      metadata: file(3600, 8000, 2),
      initial: 3600,
      expected: { complete: false, previewFrames: 240000, viewDuration: 30 },
    },
    {
      label: "no initial duration reads nothing",
      metadata: file(300, 384000, 2),
      initial: 0,
      expected: { complete: false, previewFrames: 0, viewDuration: 0 },
    },
  ])("$label", ({ metadata, initial, expected }) => {
    expect(planInitialRead(metadata, initial)).toEqual(expected);
  });
});

describe("loadCompleteAudio", () => {
  /** Frame f of channel c holds c * 1000 + f. */
  function countingReader(channels: number) {
    const calls: [number, number][] = [];
    const reader: DocumentRangeReader = async (start, count) => {
      calls.push([start, count]);
      return {
        channels: Array.from({ length: channels }, (_, c) =>
          Float32Array.from({ length: count }, (_, i) => c * 1000 + start + i),
        ),
        startSample: start,
        sampleCount: count,
        duration: count / 10,
      };
    };
    return { reader, calls };
  }

  it("reads chunk after chunk, yielding after each, into one array per channel", async () => {
    const { reader, calls } = countingReader(2);
    const yieldBetweenChunks = vi.fn(async () => undefined);
    const block = await loadCompleteAudio(reader, 10, 10, {
      start: 5,
      chunkFrames: 4,
      yieldBetweenChunks,
    });
    expect(calls).toEqual([
      [5, 4],
      [9, 4],
      [13, 2],
    ]);
    expect(yieldBetweenChunks).toHaveBeenCalledTimes(3);
    expect(block.startSample).toBe(5);
    expect(block.sampleCount).toBe(10);
    expect(block.duration).toBe(1);
    expect(Array.from(block.channels[0])).toEqual([5, 6, 7, 8, 9, 10, 11, 12, 13, 14]);
    expect(Array.from(block.channels[1])).toEqual([
      1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014,
    ]);
  });

  it.each([
    ["no frames", 0, 10, 4],
    ["no rate", 10, 0, 4],
    ["no chunk size", 10, 10, 0],
  ])("gives an empty block for %s without reading", async (_label, count, rate, chunk) => {
    const { reader, calls } = countingReader(1);
    const block = await loadCompleteAudio(reader, count, rate, {
      chunkFrames: chunk,
      yieldBetweenChunks: async () => undefined,
    });
    expect(block).toEqual({ channels: [], duration: 0, sampleCount: 0, startSample: 0 });
    expect(calls).toEqual([]);
  });

  it("rejects with the reader's error", async () => {
    const reader: DocumentRangeReader = () => Promise.reject(new Error("Input/output error"));
    await expect(
      loadCompleteAudio(reader, 10, 10, { yieldBetweenChunks: async () => undefined }),
    ).rejects.toThrow("Input/output error");
  });
});

describe("readerOverHeldBlock", () => {
  // Frames 2 … 5 are held; frame f reads f (held) or 100 + f (from the reader).
  const held: SampleBlock = {
    channels: [Float32Array.of(2, 3, 4, 5)],
    startSample: 2,
    sampleCount: 4,
    duration: 0.4,
  };
  it.each([
    ["inside the held frames: no read", 3, 2, [3, 4], []],
    ["starting inside: only the rest is read", 4, 4, [4, 5, 106, 107], [[6, 2]]],
    ["before the held frames", 0, 3, [100, 101, 102], [[0, 3]]],
    ["after them", 6, 2, [106, 107], [[6, 2]]],
  ])("%s", async (_label, start, count, expected, reads) => {
    const calls: [number, number][] = [];
    const reader: DocumentRangeReader = async (from, frames) => {
      calls.push([from, frames]);
      return {
        channels: [Float32Array.from({ length: frames }, (_, i) => 100 + from + i)],
        startSample: from,
        sampleCount: frames,
        duration: frames / 10,
      };
    };
    const block = await readerOverHeldBlock(held, reader, 10)(start, count);
    expect(Array.from(block.channels[0])).toEqual(expected);
    expect([block.startSample, block.sampleCount, block.duration]).toEqual([
      start,
      count,
      count / 10,
    ]);
    expect(calls).toEqual(reads);
  });
});
