import { describe, expect, it, vi } from "vitest";
import {
  dispatchSpectrogramRequest,
  SpectrogramPlanner,
  spectrogramPlanKey,
  spectrogramStatusFlags,
  type SpectrogramPlanInputs,
} from "./spectrogram-planner";
import { SpectrogramTileCache } from "./spectrogram-tile-cache";
import type { SampleBlock } from "./spectrogram-types";
import type { SpectrogramRequest } from "../workers/spectrogram-protocol";
import type { SpectrogramResult } from "../spectral/spectrogram-frames";
import type { SpectrogramDispatcher } from "./spectrogram-worker-pool";

interface Posted {
  request: Omit<SpectrogramRequest, "id">;
  transfer: Transferable[];
  resolve: (result: SpectrogramResult) => void;
  reject: (error: Error) => void;
  settled: boolean;
}

/** A pool whose replies the test releases one by one. */
class FakePool implements SpectrogramDispatcher {
  readonly posted: Posted[] = [];
  maxOutstanding = 0;

  constructor(readonly size: number) {}

  postRequest(request: Omit<SpectrogramRequest, "id">, transfer: Transferable[]) {
    return new Promise<SpectrogramResult>((resolve, reject) => {
      const entry: Posted = {
        request,
        transfer,
        settled: false,
        resolve: (result) => {
          entry.settled = true;
          resolve(result);
        },
        reject: (error) => {
          entry.settled = true;
          reject(error);
        },
      };
      this.posted.push(entry);
      this.maxOutstanding = Math.max(this.maxOutstanding, this.outstanding().length);
    });
  }

  outstanding(): Posted[] {
    return this.posted.filter((p) => !p.settled);
  }

  /** Answers the oldest outstanding request with one frame marking its tile start. */
  answerNext(): void {
    const next = this.outstanding()[0];
    next.resolve(tileResult(next.request.startSample));
  }

  async answerAll(): Promise<void> {
    await flush();
    while (this.outstanding().length > 0) {
      this.answerNext();
      await flush();
    }
  }
}

function tileResult(startSample: number): SpectrogramResult {
  return { frames: [new Float32Array(8)], hopSize: 1, fftSize: 16, startSample };
}

const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function ramp(length: number, offset: number): Float32Array {
  return Float32Array.from({ length }, (_, i) => offset + i);
}

// 50 Hz, N = 16: tiles of 100 samples. The view [200, 300) plans [100,200) [200,300) [300,400).
const base: SpectrogramPlanInputs = {
  activeFilePath: "/rec/a.wav",
  channels: [ramp(1000, 0), ramp(1000, 10_000)],
  audioWindowStartSample: 0,
  audioVersion: 1,
  dirty: false,
  sampleRate: 50,
  timelineId: "timeline-1",
  timelineLength: 1000,
  metadataSampleCount: 1000,
  readRange: null,
  viewStart: 4,
  viewDuration: 2,
  fftSize: 16,
  windowKind: "hann",
  overlap: 0,
  showSpectrogram: true,
  visibleChannels: [0, 1],
  panelWidth: 1000,
};

function setup(poolSize = 2) {
  const pool = new FakePool(poolSize);
  const log = vi.fn();
  const planner = new SpectrogramPlanner({ pool, cache: new SpectrogramTileCache(), log });
  return { pool, log, planner };
}

const laneStarts = (planner: SpectrogramPlanner) =>
  planner.spectrograms.map((lane) => lane.tiles.map((t) => t.startSample));

describe("SpectrogramPlanner", () => {
  it.each<[string, Partial<SpectrogramPlanInputs>]>([
    ["spectrogram hidden", { showSpectrogram: false }],
    ["no visible channel", { visibleChannels: [] }],
    ["no sample rate", { sampleRate: 0 }],
    ["empty view", { viewDuration: 0 }],
  ])("publishes nothing with %s", async (_label, change) => {
    const { pool, planner } = setup();
    await planner.plan({ ...base, ...change });
    expect(planner.spectrograms).toEqual([]);
    expect(planner.hasFirstSpectrogramTile).toBe(false);
    expect(planner.isSpectrogramPreparing).toBe(false);
    expect(pool.posted).toEqual([]);
  });

  it("publishes tileless lanes for a view past the samples held", async () => {
    const { pool, planner } = setup();
    await planner.plan({ ...base, viewStart: 30 });
    expect(planner.spectrograms).toEqual([
      { tiles: [], viewStart: 30, viewDuration: 2 },
      { tiles: [], viewStart: 30, viewDuration: 2 },
    ]);
    expect(planner.isSpectrogramPreparing).toBe(false);
    expect(pool.posted).toEqual([]);
  });

  it("fills lanes left to right as tiles arrive, with the flags following", async () => {
    const { pool, planner } = setup(2);
    const published: number[] = [];
    planner.subscribe(() => published.push(planner.spectrograms.length));
    const done = planner.plan(base);
    expect(planner.spectrograms).toEqual([
      { tiles: [], viewStart: 4, viewDuration: 2 },
      { tiles: [], viewStart: 4, viewDuration: 2 },
    ]);
    expect(planner.isSpectrogramPreparing).toBe(true);
    expect(planner.hasFirstSpectrogramTile).toBe(false);
    expect(planner.effectiveOverlap).toBe(95);

    await flush();
    // Both lanes' left padding tile first, two at a time.
    expect(pool.posted.map((p) => p.request.startSample)).toEqual([100, 100]);
    pool.answerNext();
    await flush();
    expect(laneStarts(planner)).toEqual([[100], []]);
    expect(planner.hasFirstSpectrogramTile).toBe(true);
    expect(planner.isSpectrogramPreparing).toBe(false);

    await pool.answerAll();
    await done;
    expect(laneStarts(planner)).toEqual([
      [100, 200, 300],
      [100, 200, 300],
    ]);
    expect(pool.maxOutstanding).toBe(2);
    expect(published.length).toBeGreaterThan(6);
    expect(planner.spectrograms[0].tiles[1]).toEqual({
      startSample: 200,
      endSample: 300,
      spectrogram: tileResult(200),
    });
    // Every request carries the effective overlap and the tile's samples with N of margin.
    for (const { request } of pool.posted) {
      expect(request.overlap).toBe(95);
      expect(request.segmentStartSample).toBe(request.startSample - 16);
      expect(request.samples.length).toBe(132);
    }
  });

  it("keeps one tile in progress with a single worker", async () => {
    const { pool, planner } = setup(1);
    const done = planner.plan(base);
    await pool.answerAll();
    await done;
    expect(pool.maxOutstanding).toBe(1);
    expect(pool.posted).toHaveLength(6);
  });

  it("reuses cached tiles when returning to a zoom level and recomputes for a new window", async () => {
    const { pool, planner } = setup();
    const wide = { ...base, viewStart: 0, viewDuration: 16, panelWidth: 40 };
    const run = async (inputs: SpectrogramPlanInputs) => {
      const before = pool.posted.length;
      const done = planner.plan(inputs);
      await pool.answerAll();
      await done;
      return pool.posted.length - before;
    };
    expect(await run(wide)).toBe(18);
    expect(await run({ ...wide, viewDuration: 8 })).toBeGreaterThan(0);
    expect(await run(wide)).toBe(0);
    expect(laneStarts(planner)[0]).toHaveLength(9);
    expect(await run({ ...wide, windowKind: "blackman" })).toBe(18);
  });

  it("ignores a superseded plan's tiles and withdraws its queued tasks", async () => {
    const { pool, log, planner } = setup(1);
    void planner.plan(base);
    await flush();
    expect(pool.posted).toHaveLength(1);
    const next = planner.plan({ ...base, viewStart: 10 });
    await flush();
    pool.posted[0].resolve(tileResult(100));
    await flush();
    expect(laneStarts(planner)).toEqual([[], []]);
    await pool.answerAll();
    await next;
    // Only the first plan's tile in flight was computed; its other five tasks never ran.
    expect(pool.posted.filter((p) => p.request.startSample < 400)).toHaveLength(1);
    expect(laneStarts(planner)).toEqual([
      [400, 500, 600],
      [400, 500, 600],
    ]);
    expect(log).not.toHaveBeenCalled();
  });

  it("empties the lanes once when a worker fails during the current plan", async () => {
    const { pool, log, planner } = setup(2);
    const done = planner.plan(base);
    await flush();
    pool.answerNext();
    await flush();
    const [failing, inFlight] = pool.outstanding();
    const error = new Error("worker crashed");
    failing.reject(error);
    await done;
    expect(planner.spectrograms).toEqual([]);
    expect(planner.hasFirstSpectrogramTile).toBe(false);
    expect(planner.isSpectrogramPreparing).toBe(false);
    expect(log).toHaveBeenCalledTimes(1);
    expect(log).toHaveBeenCalledWith("Unable to compute the spectrogram.", error);
    // A tile of the failed plan arriving late changes nothing, and no more work starts.
    inFlight.resolve(tileResult(inFlight.request.startSample));
    await flush();
    expect(planner.spectrograms).toEqual([]);
    expect(pool.outstanding()).toEqual([]);
  });

  it("lets an error of a superseded plan pass without effect", async () => {
    const { pool, log, planner } = setup(1);
    void planner.plan(base);
    await flush();
    const next = planner.plan({ ...base, viewStart: 10 });
    pool.posted[0].reject(new Error("worker crashed"));
    await pool.answerAll();
    await next;
    expect(log).not.toHaveBeenCalled();
    expect(laneStarts(planner)).toEqual([
      [400, 500, 600],
      [400, 500, 600],
    ]);
  });

  it("asks again for a tile whose computation failed", async () => {
    const { pool, planner } = setup(1);
    const first = planner.plan({ ...base, visibleChannels: [0] });
    await flush();
    pool.posted[0].reject(new Error("worker crashed"));
    await first;
    const second = planner.plan({ ...base, visibleChannels: [0] });
    await pool.answerAll();
    await second;
    expect(pool.posted.map((p) => p.request.startSample)).toEqual([100, 100, 200, 300]);
  });

  describe("in progressive mode", () => {
    // Memory holds [0, 300) of a 1000-sample timeline; the view [600, 700) is read on demand.
    function progressive(readRange: SpectrogramPlanInputs["readRange"]): SpectrogramPlanInputs {
      return {
        ...base,
        channels: [ramp(300, 0), ramp(300, 10_000)],
        viewStart: 12,
        readRange,
      };
    }

    it("reads each tile's range with margins and sends that channel's samples", async () => {
      const reads: [string, number, number][] = [];
      const readRange = (key: string, start: number, count: number): Promise<SampleBlock> => {
        reads.push([key, start, count]);
        return Promise.resolve({
          channels: [ramp(count, start), ramp(count, 10_000 + start)],
          startSample: start,
          sampleCount: count,
        });
      };
      const { pool, planner } = setup(2);
      const done = planner.plan(progressive(readRange));
      await pool.answerAll();
      await done;
      expect(laneStarts(planner)).toEqual([
        [500, 600, 700],
        [500, 600, 700],
      ]);
      expect(reads[0]).toEqual(["timeline-1", 484, 132]);
      const second = pool.posted.find(
        (p) => p.request.startSample === 600 && p.request.samples[0] >= 10_000,
      );
      expect(second?.request.segmentStartSample).toBe(584);
      expect(second?.request.samples[0]).toBe(10_584);
    });

    it("hands the tiles made from the first read over to the file once it is held whole", async () => {
      const readRange = (_key: string, start: number, count: number): Promise<SampleBlock> =>
        Promise.resolve({
          channels: [ramp(count, start), ramp(count, 10_000 + start)],
          startSample: start,
          sampleCount: count,
        });
      const { pool, planner } = setup(2);
      // The first read holds [0, 300) of the 1000 samples: the tiles from 200 on need reads.
      const preview = { ...base, channels: [ramp(300, 0), ramp(300, 10_000)], readRange };
      const first = planner.plan(preview);
      await flush();
      const computed = pool.posted.length;
      // The rest arrives while those tiles are still being computed.
      const whole = planner.plan({ ...preview, channels: base.channels, audioVersion: 2 });
      await pool.answerAll();
      await Promise.all([first, whole]);
      // Two workers: the two tiles at 100 were on their way when the rest arrived.
      expect(computed).toBe(2);
      expect(pool.posted).toHaveLength(6);
      expect(laneStarts(planner)).toEqual([
        [100, 200, 300],
        [100, 200, 300],
      ]);
    });

    it("computes again once the samples held are no longer the file's", async () => {
      const { pool, planner } = setup(2);
      const run = async (inputs: SpectrogramPlanInputs) => {
        const done = planner.plan(inputs);
        await pool.answerAll();
        await done;
      };
      const readRange = () => Promise.reject(new Error("not read"));
      await run({ ...base, readRange });
      await run({ ...base, readRange, timelineId: "timeline-2", audioVersion: 2 });
      await run({ ...base, audioVersion: 3 });
      expect(pool.posted).toHaveLength(18);
    });

    it("leaves a lane empty when the range has no such channel", async () => {
      const readRange = (_key: string, start: number, count: number): Promise<SampleBlock> =>
        Promise.resolve({ channels: [ramp(count, start)], startSample: start, sampleCount: count });
      const { pool, log, planner } = setup(2);
      const done = planner.plan(progressive(readRange));
      await pool.answerAll();
      await done;
      expect(laneStarts(planner)).toEqual([[500, 600, 700], []]);
      expect(log).not.toHaveBeenCalled();
    });

    it("fails the plan when a range read fails", async () => {
      const error = new Error("No such file or directory (os error 2)");
      const { planner, log } = setup(2);
      await planner.plan(progressive(() => Promise.reject(error)));
      expect(planner.spectrograms).toEqual([]);
      expect(log).toHaveBeenCalledWith("Unable to compute the spectrogram.", error);
    });
  });
});

describe("spectrogramStatusFlags", () => {
  it.each([
    ["current key", "k", true, true],
    ["another plan's key", "other", false, false],
  ])("with the %s", (_label, key, ready, preparing) => {
    expect(
      spectrogramStatusFlags({ key: "k", firstTileReady: true, preparing: true }, key),
    ).toEqual({
      hasFirstSpectrogramTile: ready,
      isSpectrogramPreparing: preparing,
    });
  });
});

describe("spectrogramPlanKey", () => {
  it.each<[string, Partial<SpectrogramPlanInputs>]>([
    ["window", { windowKind: "hamming" }],
    ["dirty flag", { dirty: true }],
    ["in-memory length", { channels: [ramp(999, 0), ramp(1000, 0)] }],
    ["visible channels", { visibleChannels: [1] }],
    ["view start", { viewStart: 4.5 }],
    ["total length", { timelineLength: 2000 }],
  ])("changes with the %s", (_label, change) => {
    expect(spectrogramPlanKey({ ...base, ...change }, 95)).not.toBe(spectrogramPlanKey(base, 95));
  });
});

describe("dispatchSpectrogramRequest", () => {
  it.each([
    // label, tile start, tile end, expected segment start, expected length
    ["inside the channel", 1100, 1200, 1084, 132],
    ["clipped at the channel start", 1010, 1100, 1000, 116],
    ["clipped at the channel end", 1400, 1500, 1384, 116],
  ])("copies the samples %s", async (_label, startSample, endSample, segmentStart, length) => {
    const pool = new FakePool(1);
    const channel = ramp(500, 0);
    void dispatchSpectrogramRequest(
      {
        audioVersion: 1,
        channel,
        channelStartSample: 1000,
        startSample,
        endSample,
        fftSize: 16,
        lane: 0,
        overlap: 0,
        windowKind: "hann",
      },
      pool,
    );
    const { request, transfer } = pool.posted[0];
    expect(request.segmentStartSample).toBe(segmentStart);
    expect(request.samples.length).toBe(length);
    expect(request.samples[0]).toBe(segmentStart - 1000);
    expect(request.samples.buffer).not.toBe(channel.buffer);
    expect(transfer).toEqual([request.samples.buffer]);
  });
});
