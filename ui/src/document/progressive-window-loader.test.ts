import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fileFrames, patternFile } from "./document-test-support";
import { createFileTimeline } from "./edit-timeline";
import {
  planProgressiveWindow,
  ProgressiveWindowLoader,
  type ProgressiveWindowInputs,
} from "./progressive-window-loader";
import type { DocumentRangeReader, SampleBlock } from "./sample-block";

describe("planProgressiveWindow", () => {
  it.each([
    // view start, view duration, rate, total frames, expected window
    ["twice a 1 s view, centred", 40, 1, 1000, 100_000, { start: 39_500, count: 2000 }],
    ["a view at the end, kept inside", 99.5, 1, 1000, 100_000, { start: 98_000, count: 2000 }],
    ["a long view, at most 8 s", 10, 10, 1000, 100_000, { start: 11_000, count: 8000 }],
    ["a short view, at least 2 s", 10, 0.1, 1000, 100_000, { start: 9050, count: 2000 }],
    ["at most 2,000,000 frames", 0, 8, 384_000, 50_000_000, { start: 536_000, count: 2_000_000 }],
    ["a document shorter than the window", 0, 1, 1000, 500, { start: 0, count: 500 }],
    ["no view duration", 10, 0, 1000, 100_000, null],
    ["no rate", 10, 1, 0, 100_000, null],
    ["an empty document", 0, 1, 1000, 0, null],
  ])("%s", (_label, start, duration, rate, total, expected) => {
    expect(planProgressiveWindow(start, duration, rate, total)).toEqual(expected);
  });
});

describe("ProgressiveWindowLoader", () => {
  const RATE = 1000;
  const file = patternFile(1, RATE, 100_000);
  const timeline = createFileTimeline("/big.wav", {
    sampleRate: RATE,
    channels: 1,
    sampleCount: file.frames,
  });

  function block(start: number, count: number): SampleBlock {
    return {
      channels: fileFrames(file, start, count),
      startSample: start,
      sampleCount: count,
      duration: count / RATE,
    };
  }

  /** A document holding frames [0, 2000) of a 100 s file, with the loader's answers applied. */
  function setUp(reader: DocumentRangeReader) {
    const windows: SampleBlock[] = [];
    const failures: unknown[] = [];
    const preview = block(0, 2000);
    let inputs: ProgressiveWindowInputs = {
      timeline,
      activePath: "/big.wav",
      channels: preview.channels,
      windowStart: 0,
      sampleRate: RATE,
      metadataSampleCount: file.frames,
      viewStart: 0,
      viewDuration: 1,
      reader,
    };
    const loader = new ProgressiveWindowLoader({
      setWindow: (answer) => {
        windows.push(answer);
        change({ channels: answer.channels, windowStart: answer.startSample });
      },
      reportReadFailure: (error) => failures.push(error),
    });
    const change = (patch: Partial<ProgressiveWindowInputs>) => {
      inputs = { ...inputs, ...patch };
      loader.update(inputs);
    };
    change({});
    return { windows, failures, change, loader };
  }

  function recordingReader() {
    const reads: [number, number][] = [];
    const reader: DocumentRangeReader = async (start, count) => {
      reads.push([start, count]);
      return block(start, count);
    };
    return { reader, reads };
  }

  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("reads the window around the view once the view has been still for 180 ms", async () => {
    const { reader, reads } = recordingReader();
    const { windows, change } = setUp(reader);
    change({ viewStart: 40 });
    await vi.advanceTimersByTimeAsync(179);
    change({ viewStart: 50 });
    await vi.advanceTimersByTimeAsync(179);
    expect(reads).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(reads).toEqual([[49_500, 2000]]);
    expect(windows.map((w) => w.startSample)).toEqual([49_500]);
    expect(Array.from(windows[0].channels[0])).toEqual(Array.from(block(49_500, 2000).channels[0]));
  });

  it("reads nothing while the view's centre lies in the window, or for a whole document", async () => {
    const { reader, reads } = recordingReader();
    const { change } = setUp(reader);
    change({ viewStart: 1.4 });
    const whole = block(0, file.frames);
    change({ viewStart: 60, channels: whole.channels, windowStart: 0 });
    await vi.runAllTimersAsync();
    expect(reads).toEqual([]);
  });

  it("answers a window it held before from its cache, at once", async () => {
    const { reader, reads } = recordingReader();
    const { windows, change } = setUp(reader);
    change({ viewStart: 50 });
    await vi.runAllTimersAsync();
    change({ viewStart: 0.2 });
    expect(reads).toEqual([[49_500, 2000]]);
    expect(windows.map((w) => [w.startSample, w.sampleCount])).toEqual([
      [49_500, 2000],
      [0, 2000],
    ]);
    expect(Array.from(windows[1].channels[0])).toEqual(Array.from(block(0, 2000).channels[0]));
  });

  it("asks once for a window already on its way", async () => {
    let answer: () => void = () => undefined;
    const reads: number[] = [];
    const reader: DocumentRangeReader = (start, count) => {
      reads.push(start);
      return new Promise((resolve) => {
        answer = () => resolve(block(start, count));
      });
    };
    const { windows, change } = setUp(reader);
    change({ viewStart: 50 });
    await vi.advanceTimersByTimeAsync(180);
    change({ viewStart: 50.0001 });
    await vi.advanceTimersByTimeAsync(500);
    answer();
    await vi.runAllTimersAsync();
    expect(reads).toEqual([49_500]);
    expect(windows.map((w) => w.startSample)).toEqual([49_500]);
  });

  it.each([
    [
      "the document changed",
      {
        timeline: createFileTimeline("/big.wav", {
          sampleRate: RATE,
          channels: 1,
          sampleCount: file.frames,
        }),
      },
    ],
    ["the view went back into the window", { viewStart: 0.5 }],
  ])("drops an answer that arrives after %s", async (_label, patch) => {
    let answer: () => void = () => undefined;
    const reader: DocumentRangeReader = (start, count) =>
      new Promise((resolve) => {
        answer = () => resolve(block(start, count));
      });
    const { windows, change } = setUp(reader);
    change({ viewStart: 50 });
    await vi.advanceTimersByTimeAsync(180);
    change(patch);
    answer();
    await vi.runAllTimersAsync();
    expect(windows).toEqual([]);
  });

  it("reports a failed read and keeps the window it has", async () => {
    const reader: DocumentRangeReader = () => Promise.reject(new Error("Input/output error"));
    const { windows, failures, change } = setUp(reader);
    change({ viewStart: 50 });
    await vi.runAllTimersAsync();
    expect(windows).toEqual([]);
    expect(failures).toEqual([new Error("Input/output error")]);
  });

  it("forgets its timer when disposed", async () => {
    const { reader, reads } = recordingReader();
    const { change, loader } = setUp(reader);
    change({ viewStart: 50 });
    loader.dispose();
    await vi.runAllTimersAsync();
    expect(reads).toEqual([]);
  });
});
