import { describe, expect, it } from "vitest";
import {
  createBufferTimeline,
  createFileTimeline,
  deleteTimelineRange,
  insertChannels,
  overwriteTimelineChannel,
  readTimelineRange,
  replaceTimelineRange,
  scaleTimelineRange,
  silenceTimelineRange,
  spliceTimeline,
  type EditTimeline,
  type TimelineSegment,
} from "./edit-timeline";
import type { FileSampleReader, SampleBlock } from "./sample-block";

interface ReaderCall {
  path: string;
  start: number;
  count: number;
}

/**
 * A fake file whose frame f of channel c holds c * 1000 + f: exact in 32-bit floats for the
 * sizes used, so every copied frame can be traced back to its file position.
 */
function fileValue(frame: number, channel: number): number {
  return channel * 1000 + frame;
}

function fakeReader(channelCount: number, fileFrames = Number.MAX_SAFE_INTEGER) {
  const calls: ReaderCall[] = [];
  const reader: FileSampleReader = async (path, start, count) => {
    calls.push({ path, start, count });
    const n = Math.max(0, Math.min(count, fileFrames - start));
    const channels = Array.from({ length: channelCount }, (_, c) => {
      const samples = new Float32Array(n);
      for (let f = 0; f < n; f += 1) samples[f] = fileValue(start + f, c);
      return samples;
    });
    return { channels, startSample: start, sampleCount: n, duration: n / 1000 };
  };
  return { reader, calls };
}

const refusingReader: FileSampleReader = () => {
  throw new Error("the file must not be read");
};

function metadata(sampleCount: number, channels = 1) {
  return { sampleRate: 1000, channels, sampleCount };
}

function describeSegments(timeline: EditTimeline): string[] {
  return timeline.segments.map((segment: TimelineSegment) =>
    segment.kind === "file"
      ? `file ${segment.startSample}+${segment.length}`
      : `buffer ${segment.length}`,
  );
}

function channelValues(block: SampleBlock, channel: number): number[] {
  return Array.from(block.channels[channel]);
}

describe("timeline construction", () => {
  it.each([0, -3, Number.NaN])("a file of %s frames gives an empty timeline", async (frames) => {
    const timeline = createFileTimeline("/a.wav", metadata(frames, 2));
    expect(timeline.segments).toEqual([]);
    expect(timeline.length).toBe(0);
    const block = await readTimelineRange(timeline, 0, 10, refusingReader);
    expect(block.channels).toHaveLength(2);
    expect(block.channels.every((c) => c.length === 0)).toBe(true);
    expect(block.complete).toBe(true);
  });

  it("gives every timeline and segment a new id", () => {
    const a = createFileTimeline("/a.wav", metadata(100));
    const b = deleteTimelineRange(a, { start: 10, end: 20 });
    expect(a.id).toMatch(/^timeline-\d+$/);
    expect(b.id).not.toBe(a.id);
    const ids = [...a.segments, ...b.segments].map((s) => s.id);
    expect(ids.every((id) => /^segment-\d+$/.test(id))).toBe(true);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it("keeps a buffer timeline independent of the arrays it was made from", async () => {
    const source = new Float32Array([0.1, 0.2, 0.3]);
    const timeline = createBufferTimeline([source], 8000);
    source[0] = 0.9;
    const block = await readTimelineRange(timeline, 0, 3, refusingReader);
    expect(block.channels[0][0]).toBeCloseTo(0.1, 6);
  });

  it("pads, cuts and repeats channels when building buffer segments", async () => {
    const timeline = createBufferTimeline([new Float32Array(0)], 1000);
    expect(timeline.length).toBe(0);
    expect(timeline.segments).toEqual([]);

    const stereo = createFileTimeline("/s.wav", metadata(4, 2));
    // Shorter than the range: zero padded; one array for two channels: repeated.
    const replaced = replaceTimelineRange(stereo, { start: 0, end: 3 }, [[0.5, 0.25]]);
    const block = await readTimelineRange(replaced, 0, 4, fakeReader(2).reader);
    expect(channelValues(block, 0)).toEqual([0.5, 0.25, 0, fileValue(3, 0)]);
    expect(channelValues(block, 1)).toEqual([0.5, 0.25, 0, fileValue(3, 1)]);
  });
});

describe("splicing", () => {
  it("deletes from a file segment by slicing it, without reading", () => {
    const timeline = createFileTimeline("/a.wav", metadata(100));
    const deleted = deleteTimelineRange(timeline, { start: 10, end: 20 });
    expect(describeSegments(deleted)).toEqual(["file 0+10", "file 20+80"]);
    expect(deleted.length).toBe(90);
    // The original value is untouched.
    expect(describeSegments(timeline)).toEqual(["file 0+100"]);
  });

  it("orders and truncates a reversed fractional range", () => {
    const timeline = createFileTimeline("/a.wav", metadata(100));
    const deleted = deleteTimelineRange(timeline, { start: 20.7, end: 10.2 });
    expect(describeSegments(deleted)).toEqual(["file 0+10", "file 20+80"]);
  });

  it.each([
    { position: 100, expected: ["file 0+100", "buffer 5"] },
    { position: 0, expected: ["buffer 5", "file 0+100"] },
    { position: 40.9, expected: ["file 0+40", "buffer 5", "file 40+60"] },
    { position: -7, expected: ["buffer 5", "file 0+100"] },
    { position: 500, expected: ["file 0+100", "buffer 5"] },
  ])("inserts a clip at $position", ({ position, expected }) => {
    const timeline = createFileTimeline("/a.wav", metadata(100));
    const inserted = insertChannels(timeline, position, [new Float32Array(5)]);
    expect(describeSegments(inserted)).toEqual(expected);
    expect(inserted.length).toBe(105);
  });

  it("returns the same timeline when inserting nothing", () => {
    const timeline = createFileTimeline("/a.wav", metadata(100));
    expect(insertChannels(timeline, 10, [])).toBe(timeline);
    expect(insertChannels(timeline, 10, [new Float32Array(0)])).toBe(timeline);
  });

  it("inserts into an empty timeline", () => {
    const empty = createFileTimeline("/a.wav", metadata(0));
    expect(describeSegments(insertChannels(empty, 3, [[1, 2]]))).toEqual(["buffer 2"]);
  });

  it("replaces a range spanning several segments", () => {
    const timeline = insertChannels(createFileTimeline("/a.wav", metadata(100)), 50, [
      new Float32Array(10),
    ]);
    // file 0+50, buffer 10, file 50+50; replace [40, 70)
    const replaced = spliceTimeline(timeline, { start: 40, end: 70 }, []);
    expect(describeSegments(replaced)).toEqual(["file 0+40", "file 60+40"]);
    expect(replaced.length).toBe(80);
  });

  it("deletes a range ending exactly at a segment boundary", () => {
    const timeline = insertChannels(createFileTimeline("/a.wav", metadata(100)), 50, [[1, 2, 3]]);
    const deleted = deleteTimelineRange(timeline, { start: 50, end: 53 });
    expect(describeSegments(deleted)).toEqual(["file 0+50", "file 50+50"]);
  });
});

describe("reading", () => {
  it("reads file segments in pieces of at most 2,000,000 frames from their file offset", async () => {
    // After cutting the first 10 frames the segment starts at file frame 10.
    const timeline = deleteTimelineRange(createFileTimeline("/big.wav", metadata(5_000_010)), {
      start: 0,
      end: 10,
    });
    const { reader, calls } = fakeReader(1);
    const block = await readTimelineRange(timeline, 0, 5_000_000, reader);
    expect(calls).toEqual([
      { path: "/big.wav", start: 10, count: 2_000_000 },
      { path: "/big.wav", start: 2_000_010, count: 2_000_000 },
      { path: "/big.wav", start: 4_000_010, count: 1_000_000 },
    ]);
    const samples = block.channels[0];
    for (const frame of [0, 1_999_999, 2_000_000, 3_999_999, 4_000_000, 4_999_999]) {
      expect(samples[frame]).toBe(fileValue(frame + 10, 0));
    }
    expect(block.complete).toBe(true);
  });

  it("returns a mono clip in both channels of a stereo timeline", async () => {
    const timeline = insertChannels(createFileTimeline("/s.wav", metadata(4, 2)), 2, [[0.5, -0.5]]);
    const block = await readTimelineRange(timeline, 0, 6, fakeReader(2).reader);
    const expected = (c: number) => [
      fileValue(0, c),
      fileValue(1, c),
      0.5,
      -0.5,
      fileValue(2, c),
      fileValue(3, c),
    ];
    expect(channelValues(block, 0)).toEqual(expected(0));
    expect(channelValues(block, 1)).toEqual(expected(1));
  });

  it("repeats channel 0 of a mono file piece across a stereo timeline", async () => {
    const timeline = createFileTimeline("/m.wav", metadata(3, 2));
    const block = await readTimelineRange(timeline, 0, 3, fakeReader(1).reader);
    expect(channelValues(block, 1)).toEqual([0, 1, 2]);
  });

  it.each([
    { start: -5, count: 4, startSample: 0, values: [0, 1, 2, 3] },
    { start: 8, count: 10, startSample: 8, values: [8, 9] },
    { start: 3.9, count: 2.9, startSample: 3, values: [3, 4] },
    { start: 10, count: 5, startSample: 10, values: [] },
  ])(
    "clamps a read from $start of $count frames",
    async ({ start, count, startSample, values }) => {
      const timeline = createFileTimeline("/a.wav", metadata(10));
      const { reader, calls } = fakeReader(1);
      const block = await readTimelineRange(timeline, start, count, reader);
      expect(block.startSample).toBe(startSample);
      expect(block.sampleCount).toBe(values.length);
      expect(channelValues(block, 0)).toEqual(values);
      expect(block.totalSamples).toBe(10);
      expect(block.duration).toBe(values.length / 1000);
      expect(block.complete).toBe(false);
      expect(calls.length).toBe(values.length === 0 ? 0 : 1);
    },
  );

  it("leaves frames silent that the file no longer holds", async () => {
    const timeline = createFileTimeline("/a.wav", metadata(6));
    const block = await readTimelineRange(timeline, 0, 6, fakeReader(1, 4).reader);
    expect(channelValues(block, 0)).toEqual([0, 1, 2, 3, 0, 0]);
  });
});

describe("sample edits", () => {
  const stereo = () => createFileTimeline("/s.wav", metadata(6, 2));

  it("silences one channel of a range and keeps the rest on disk", async () => {
    const { reader } = fakeReader(2);
    const edited = await silenceTimelineRange(stereo(), { start: 2, end: 4 }, reader, 1);
    expect(describeSegments(edited)).toEqual(["file 0+2", "buffer 2", "file 4+2"]);
    const block = await readTimelineRange(edited, 0, 6, reader);
    expect(channelValues(block, 0)).toEqual([0, 1, 2, 3, 4, 5].map((f) => fileValue(f, 0)));
    expect(channelValues(block, 1)).toEqual([1000, 1001, 0, 0, 1004, 1005]);
  });

  it("silences every channel when none is given", async () => {
    const { reader } = fakeReader(2);
    const edited = await silenceTimelineRange(stereo(), { start: 4, end: 2 }, reader);
    const block = await readTimelineRange(edited, 2, 2, reader);
    expect(channelValues(block, 0)).toEqual([0, 0]);
    expect(channelValues(block, 1)).toEqual([0, 0]);
  });

  it("scales and clamps to full scale", async () => {
    const timeline = createBufferTimeline([[0.2, -0.3, 0.6, 0.1]], 1000);
    const edited = await scaleTimelineRange(timeline, { start: 0, end: 3 }, 2, refusingReader);
    const block = await readTimelineRange(edited, 0, 4, refusingReader);
    expect(channelValues(block, 0)).toEqual([0.4, -0.6, 1, 0.1].map(Math.fround));
    // The original timeline still holds the old samples.
    const before = await readTimelineRange(timeline, 0, 4, refusingReader);
    expect(channelValues(before, 0)).toEqual([0.2, -0.3, 0.6, 0.1].map(Math.fround));
  });

  it.each([
    { label: "a channel the timeline lacks", channel: 1, samples: [1], position: 0 },
    { label: "no samples", channel: 0, samples: [], position: 0 },
    { label: "a position at the end", channel: 0, samples: [1], position: 6 },
    { label: "a fractional channel", channel: 0.5, samples: [1], position: 0 },
  ])(
    "overwriting with $label returns the same timeline",
    async ({ channel, samples, position }) => {
      const mono = createFileTimeline("/m.wav", metadata(6));
      const result = await overwriteTimelineChannel(
        mono,
        position,
        channel,
        samples,
        refusingReader,
      );
      expect(result).toBe(mono);
    },
  );

  it("overwrites one channel without growing the timeline", async () => {
    const { reader } = fakeReader(2);
    const edited = await overwriteTimelineChannel(stereo(), 4, 1, [0.5, 0.25, 0.125], reader);
    expect(edited.length).toBe(6);
    const block = await readTimelineRange(edited, 3, 3, reader);
    expect(channelValues(block, 0)).toEqual([3, 4, 5]);
    expect(channelValues(block, 1)).toEqual([1003, 0.5, 0.25]);
  });
});
