import { describe, expect, it, vi } from "vitest";
import { hopForOverlap as hop } from "../spectral/spectrogram-frames";
import {
  buildTileTasks,
  computeEffectiveOverlap,
  planTiles,
  resolveVisibleRange,
  runTasksWithLimit,
  spectrogramPoolSize,
  spectrogramTileLength,
  type SpectrogramTileRequest,
  type TileTask,
  type TileTaskInputs,
  type VisibleRange,
  type VisibleRangeInputs,
} from "./spectrogram-plan";
import type { SampleBlock } from "./spectrogram-types";
import type { SpectrogramResult } from "../spectral/spectrogram-frames";

describe("spectrogramPoolSize", () => {
  it.each([
    [undefined, 1],
    [Number.NaN, 1],
    [0, 1],
    [1, 1],
    [3, 1],
    [4, 2],
    [7.9, 3], // fractional counts are floored first
    [8, 4],
    [16, 8],
    [64, 32],
  ])("%s logical processors give %i workers", (processors, workers) => {
    expect(spectrogramPoolSize(processors)).toBe(workers);
  });
});

describe("computeEffectiveOverlap", () => {
  const base = {
    sampleRate: 384_000,
    viewDuration: 0.5,
    panelWidth: 1000,
    fftSize: 512,
    overlap: 0,
  };

  it.each([
    // label, inputs, expected effective overlap, expected hop
    ["0.5 s on 1000 px: one hop per pixel", {}, 62.5, 192],
    ["10 s: the setting holds", { viewDuration: 10 }, 0, 512],
    ["unmeasured width counts as 1000 px", { panelWidth: null }, 62.5, 192],
    ["long view keeps a 50 % setting", { viewDuration: 10, overlap: 50 }, 50, 256],
    ["no sample rate: the setting", { sampleRate: 0, overlap: 35 }, 35, 332],
    ["no duration: the setting", { viewDuration: 0, overlap: 35 }, 35, 332],
  ])("%s", (_label, change, overlap, expectedHop) => {
    const effective = computeEffectiveOverlap({ ...base, ...change });
    expect(effective).toBeCloseTo(overlap, 9);
    expect(hop(512, effective)).toBe(expectedHop);
  });

  it("keeps an ideal overlap of 80.4 % unrounded", () => {
    // 200 704 samples over 1000 px with N = 1024 gives 0.196 of a window per pixel.
    const effective = computeEffectiveOverlap({
      sampleRate: 100_352,
      viewDuration: 2,
      panelWidth: 1000,
      fftSize: 1024,
      overlap: 10,
    });
    expect(effective).toBeCloseTo(80.4, 9);
    expect(hop(1024, effective)).toBe(Math.floor(1024 * 0.196));
  });

  it.each([
    [64, 3],
    [128, 6],
    [256, 12],
    [512, 25],
    [1024, 51],
    [2048, 102],
    [4096, 204],
    [8192, 409],
  ])("caps at 95 %% for N = %i, hop %i", (fftSize, expectedHop) => {
    const effective = computeEffectiveOverlap({ ...base, viewDuration: 0.001, fftSize });
    expect(effective).toBe(95);
    expect(hop(fftSize, effective)).toBe(expectedHop);
  });

  it("never gives a hop longer than one pixel's worth of samples below the cap", () => {
    for (const viewDuration of [0.05, 0.1, 0.3, 0.7]) {
      for (const panelWidth of [320, 999, 1777]) {
        const effective = computeEffectiveOverlap({ ...base, viewDuration, panelWidth });
        if (effective >= 95) continue;
        expect(hop(512, effective)).toBeLessThanOrEqual((viewDuration * 384_000) / panelWidth);
      }
    }
  });
});

describe("spectrogramTileLength", () => {
  it.each([
    [512, 48_000, 96_000],
    [8192, 2000, 8192],
    [64, 0, 64],
  ])("N = %i at %i Hz gives %i samples", (fftSize, sampleRate, length) => {
    expect(spectrogramTileLength(fftSize, sampleRate)).toBe(length);
  });
});

describe("resolveVisibleRange", () => {
  const progressive: VisibleRangeInputs = {
    viewStart: 1,
    viewDuration: 2,
    sampleRate: 1000,
    loadedSamples: 2000,
    audioWindowStartSample: 5000,
    timelineLength: 10_000,
    metadataSampleCount: 99_999,
    sourceKey: "timeline-1",
    hasRangeReader: true,
  };

  it.each<[string, Partial<VisibleRangeInputs>, Partial<VisibleRange>]>([
    [
      "range outside the memory window is still analysed",
      {},
      {
        useProgressiveSpectrogram: true,
        visibleStartSample: 1000,
        visibleEndSample: 3000,
        sourceTotalSamples: 10_000,
      },
    ],
    [
      "a start before the first sample begins at 0",
      { viewStart: -0.5 },
      { useProgressiveSpectrogram: true, visibleStartSample: 0, visibleEndSample: 1500 },
    ],
    [
      "a view past the end is empty",
      { viewStart: 11 },
      { useProgressiveSpectrogram: true, visibleStartSample: 10_000, visibleEndSample: 10_000 },
    ],
    [
      "metadata count serves without a timeline",
      { timelineLength: null, metadataSampleCount: 4000 },
      { useProgressiveSpectrogram: true, visibleEndSample: 3000, sourceTotalSamples: 4000 },
    ],
    [
      "whole document in memory",
      { loadedSamples: 10_000, audioWindowStartSample: 0 },
      {
        useProgressiveSpectrogram: false,
        visibleStartSample: 1000,
        visibleEndSample: 3000,
        sourceTotalSamples: 10_000,
      },
    ],
    [
      "no reader: only memory, clipped to the window",
      { hasRangeReader: false, viewStart: 4, viewDuration: 10 },
      {
        useProgressiveSpectrogram: false,
        visibleStartSample: 5000,
        visibleEndSample: 7000,
        sourceTotalSamples: 2000,
        loadedStartSample: 5000,
        loadedEndSample: 7000,
      },
    ],
    [
      "no source key: only memory",
      { sourceKey: null },
      { useProgressiveSpectrogram: false, visibleStartSample: 5000, visibleEndSample: 3000 },
    ],
    ["nothing loaded yet", { loadedSamples: 0 }, { useProgressiveSpectrogram: false }],
  ])("%s", (_label, change, expected) => {
    expect(resolveVisibleRange({ ...progressive, ...change })).toMatchObject(expected);
  });
});

describe("planTiles", () => {
  const starts = (tiles: { startSample: number }[]) => tiles.map((t) => t.startSample);

  it("pads one tile on each side of 3.0 s to 4.5 s at 48 kHz", () => {
    expect(starts(planTiles(144_000, 216_000, 8 * 48_000, 96_000))).toEqual([
      0, 96_000, 192_000, 288_000,
    ]);
  });

  it.each([
    [
      "at the start: no tile before 0",
      0,
      50,
      1000,
      100,
      [
        [0, 100],
        [100, 200],
      ],
    ],
    [
      "at the end: last tile cut at the total",
      930,
      1000,
      950,
      100,
      [
        [800, 900],
        [900, 950],
      ],
    ],
    [
      "tile-aligned end adds one tile after",
      200,
      300,
      1000,
      100,
      [
        [100, 200],
        [200, 300],
        [300, 400],
      ],
    ],
    ["empty document", 0, 10, 0, 100, []],
    ["shorter than one tile", 0, 30, 30, 100, [[0, 30]]],
  ])("%s", (_label, start, end, total, tileLength, expected) => {
    const tiles = planTiles(start, end, total, tileLength).map((t) => [t.startSample, t.endSample]);
    expect(tiles).toEqual(expected);
  });
});

function result(startSample: number): SpectrogramResult {
  return { frames: [], hopSize: 1, fftSize: 4, startSample };
}

function taskInputs(change: Partial<TileTaskInputs>): TileTaskInputs {
  return {
    range: {
      useProgressiveSpectrogram: false,
      visibleStartSample: 0,
      visibleEndSample: 0,
      sourceTotalSamples: 0,
      loadedStartSample: 0,
      loadedEndSample: 0,
    },
    visibleChannels: [0],
    channels: [],
    audioWindowStartSample: 0,
    audioVersion: 7,
    sourceKey: null,
    sampleRate: 50,
    fftSize: 16,
    overlap: 25,
    windowKind: "hann",
    readRange: null,
    getSpectrogram: (request) => Promise.resolve(result(request.startSample)),
    onTileReady: () => undefined,
    ...change,
  };
}

describe("buildTileTasks", () => {
  it("aligns in-memory tiles on the memory window and reports them by lane position", async () => {
    // Tile length 100 (2 s at 50 Hz); window starts at 1030, channel 1 holds 250 samples.
    const channels = [new Float32Array(400), new Float32Array(250)];
    const requests: SpectrogramTileRequest[] = [];
    const ready: [number, number, number][] = [];
    const tasks = buildTileTasks(
      taskInputs({
        range: {
          useProgressiveSpectrogram: false,
          visibleStartSample: 1150,
          visibleEndSample: 1200,
          sourceTotalSamples: 400,
          loadedStartSample: 1030,
          loadedEndSample: 1430,
        },
        visibleChannels: [1],
        channels,
        audioWindowStartSample: 1030,
        getSpectrogram: (request) => {
          requests.push(request);
          return Promise.resolve(result(request.startSample));
        },
        onTileReady: (lane, start, end) => ready.push([lane, start, end]),
      }),
    );
    expect(tasks.map((t) => [t.lane, t.tileStartSample, t.tileEndSample])).toEqual([
      [0, 1030, 1130],
      [0, 1130, 1230],
      [0, 1230, 1280],
    ]);
    for (const task of tasks) await task.task();
    expect(ready).toEqual([
      [0, 1030, 1130],
      [0, 1130, 1230],
      [0, 1230, 1280],
    ]);
    expect(requests[1]).toMatchObject({
      channelStartSample: 1030,
      lane: 1,
      audioVersion: 7,
      overlap: 25,
      fftSize: 16,
      windowKind: "hann",
      startSample: 1130,
      endSample: 1230,
    });
    expect(requests[1].channel).toBe(channels[1]);
    expect(requests[1].sourceKey).toBeUndefined();
  });

  it("reads progressive tiles with one FFT length of margin and skips missing channels", async () => {
    const reads: [string, number, number][] = [];
    const readRange = (key: string, start: number, count: number): Promise<SampleBlock> => {
      reads.push([key, start, count]);
      return Promise.resolve({
        channels: [new Float32Array(count)],
        startSample: start,
        sampleCount: count,
      });
    };
    const requests: SpectrogramTileRequest[] = [];
    const ready: number[] = [];
    const tasks = buildTileTasks(
      taskInputs({
        range: {
          useProgressiveSpectrogram: true,
          visibleStartSample: 120,
          visibleEndSample: 150,
          sourceTotalSamples: 290,
          loadedStartSample: 0,
          loadedEndSample: 10,
        },
        visibleChannels: [0, 1],
        channels: [new Float32Array(10), new Float32Array(10)],
        sourceKey: "tl",
        readRange,
        getSpectrogram: (request) => {
          requests.push(request);
          return Promise.resolve(result(request.startSample));
        },
        onTileReady: (lane) => ready.push(lane),
      }),
    );
    for (const task of tasks) await task.task();
    // Tiles [0,100), [100,200), [200,290) for both lanes; the block has no channel 1.
    expect(reads.filter((r) => r[0] === "tl").map((r) => [r[1], r[1] + r[2]])).toEqual([
      [0, 116],
      [84, 216],
      [184, 290],
      [0, 116],
      [84, 216],
      [184, 290],
    ]);
    expect(ready).toEqual([0, 0, 0]);
    expect(requests[1]).toMatchObject({
      channelStartSample: 84,
      sourceKey: "tl:0:290",
      audioVersion: 0,
      lane: 0,
      startSample: 100,
      endSample: 200,
    });
    expect(requests[1].channel.length).toBe(132);
  });

  it("takes progressive tiles lying inside the memory window from memory, without a read", async () => {
    const reads: number[] = [];
    const readRange = (_key: string, start: number, count: number): Promise<SampleBlock> => {
      reads.push(start);
      return Promise.resolve({
        channels: [new Float32Array(count)],
        startSample: start,
        sampleCount: count,
      });
    };
    const held = new Float32Array(250);
    const requests: SpectrogramTileRequest[] = [];
    const tasks = buildTileTasks(
      taskInputs({
        // The window holds [50, 300); tiles of 100 over a 1000-sample source.
        range: {
          useProgressiveSpectrogram: true,
          visibleStartSample: 120,
          visibleEndSample: 180,
          sourceTotalSamples: 1000,
          loadedStartSample: 50,
          loadedEndSample: 300,
        },
        channels: [held],
        audioWindowStartSample: 50,
        sourceKey: "tl",
        readRange,
        getSpectrogram: (request) => {
          requests.push(request);
          return Promise.resolve(result(request.startSample));
        },
      }),
    );
    for (const task of tasks) await task.task();
    // [0,100) reaches below the window and [200,300) beyond it (one FFT length of margin);
    // [100,200) reads [84,216), inside it.
    expect(reads).toEqual([0, 184]);
    expect(requests[1]).toMatchObject({
      startSample: 100,
      channelStartSample: 50,
      sourceKey: "tl:0:1000",
    });
    expect(requests[1].channel).toBe(held);
  });
});

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

async function settle(): Promise<void> {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
}

describe("runTasksWithLimit", () => {
  function controlledTasks(spans: [number, number, number][]) {
    const started: string[] = [];
    const gates = new Map<string, ReturnType<typeof deferred>>();
    const tasks: TileTask[] = spans.map(([lane, start, end]) => {
      const name = `${start}-${end}/${lane}`;
      const gate = deferred();
      gates.set(name, gate);
      return {
        lane,
        tileStartSample: start,
        tileEndSample: end,
        task: () => {
          started.push(name);
          return gate.promise;
        },
      };
    });
    return { tasks, started, gates };
  }

  it("fills left to right across lanes with at most `limit` tasks in progress", async () => {
    const { tasks, started, gates } = controlledTasks([
      [1, 100, 200],
      [0, 100, 200],
      [0, 0, 100],
      [1, 0, 100],
      [0, 100, 150],
    ]);
    const done = vi.fn();
    void runTasksWithLimit(tasks, 2).then(done);
    await settle();
    expect(started).toEqual(["0-100/0", "0-100/1"]);
    gates.get("0-100/1")?.resolve();
    await settle();
    expect(started).toEqual(["0-100/0", "0-100/1", "100-150/0"]);
    for (const gate of gates.values()) gate.resolve();
    await settle();
    expect(started).toEqual(["0-100/0", "0-100/1", "100-150/0", "100-200/0", "100-200/1"]);
    expect(done).toHaveBeenCalledTimes(1);
  });

  it("rejects with the first failure and starts nothing after it", async () => {
    const { tasks, started, gates } = controlledTasks([
      [0, 0, 1],
      [0, 1, 2],
      [0, 2, 3],
    ]);
    const outcome = runTasksWithLimit(tasks, 1);
    gates.get("0-1/0")?.reject(new Error("worker died"));
    await expect(outcome).rejects.toThrow("worker died");
    expect(started).toEqual(["0-1/0"]);
  });

  it("stops taking tasks once the plan is no longer wanted", async () => {
    const { tasks, started, gates } = controlledTasks([
      [0, 0, 1],
      [0, 1, 2],
    ]);
    let wanted = true;
    const outcome = runTasksWithLimit(tasks, 1, () => wanted);
    wanted = false;
    gates.get("0-1/0")?.resolve();
    await outcome;
    expect(started).toEqual(["0-1/0"]);
  });

  it("finishes at once without tasks", async () => {
    await expect(runTasksWithLimit([], 4)).resolves.toBeUndefined();
  });
});
