import { afterEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_POWER_SPECTRUM_SETTINGS } from "../../settings/settings-types";
import { PowerSpectrumComputation, type PowerSpectrumInputs } from "./power-spectrum-computation";
import type { SpectrumInterval } from "./power-spectrum-interval";
import type { PowerSpectrumJob } from "./power-spectrum-worker-client";
import type { PowerSpectrumPoint, PowerSpectrumResult } from "./power-spectrum-types";

const RATE = 1000;

/**
 * A test double of the worker: each job waits until the test settles it. Asked to cancel, it
 * gives null for every job still running when `stopsWhenCancelled`, and ignores it otherwise.
 */
function deferredCalculator(stopsWhenCancelled: boolean) {
  const jobs: {
    job: PowerSpectrumJob;
    resolve(values: PowerSpectrumPoint[] | null): void;
    reject(error: Error): void;
  }[] = [];
  return {
    jobs,
    compute: (job: PowerSpectrumJob) =>
      new Promise<readonly PowerSpectrumPoint[] | null>((resolve, reject) =>
        jobs.push({ job, resolve, reject }),
      ),
    cancelRunning() {
      if (stopsWhenCancelled) for (const { resolve } of jobs) resolve(null);
    },
    answer(index: number, level: number) {
      jobs[index].resolve([{ frequency: 0, decibels: level }]);
    },
    /** Answers every job posted so far (answering one twice does nothing). */
    answerAll() {
      for (const { resolve } of jobs) resolve([{ frequency: 0, decibels: -60 }]);
    },
  };
}

function setUp(overrides: Partial<PowerSpectrumInputs> = {}, stopsWhenCancelled = false) {
  const channels = [Float32Array.from({ length: 4000 }, (_, i) => i), new Float32Array(4000)];
  let inputs: PowerSpectrumInputs = {
    document: {
      channels,
      audioWindowStartSample: 0,
      sampleRate: RATE,
      duration: 4,
      readAudioRange: vi.fn(() => Promise.reject(new Error("not expected"))),
    },
    isDirty: false,
    path: "/calls/a.wav",
    selection: null,
    selectionMarker: null,
    selectionChannel: null,
    settings: { ...DEFAULT_POWER_SPECTRUM_SETTINGS, fftSize: 256 },
    interpretationFactor: 10,
    frequencyMin: 20,
    frequencyMax: 400,
    ...overrides,
  };
  const log: string[] = [];
  const results: PowerSpectrumResult[] = [];
  const calculator = deferredCalculator(stopsWhenCancelled);
  const computation = new PowerSpectrumComputation(
    {
      inputs: () => inputs,
      applySelection: (selection) => {
        inputs = { ...inputs, selection, selectionMarker: null };
        log.push(`select ${selection.start}–${selection.end} on ${selection.channel}`);
        computation.inputsChanged();
      },
      displayPreciseTime: (seconds) => `${(seconds / 10).toFixed(5)}s`,
    },
    calculator,
    {
      result: (result) => {
        results.push(result);
        log.push(`result ${result.values[0]?.decibels}`);
      },
      loading: (loading) => log.push(`loading ${loading}`),
    },
  );
  const change = (patch: Partial<PowerSpectrumInputs>) => {
    inputs = { ...inputs, ...patch };
    computation.inputsChanged();
  };
  return { computation, calculator, log, results, change, inputs: () => inputs };
}

/** Lets the awaited reads and answers run. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => vi.restoreAllMocks());

describe("PowerSpectrumComputation", () => {
  it("hands samples held in memory to the worker in the task of the change, before reporting loading, and reads others first", async () => {
    const { calculator, change, inputs, log } = setUp({}, true);
    const compute = calculator.compute;
    vi.spyOn(calculator, "compute").mockImplementation((job) => {
      log.push("job");
      return compute(job);
    });
    change({ selection: { start: 1, end: 2, channel: null } });
    expect(calculator.jobs.map(({ job }) => job.samples.length)).toEqual([1000]);
    expect(log).toEqual(["job", "loading true"]);
    change({
      document: {
        ...inputs().document,
        readAudioRange: () =>
          Promise.resolve({
            channels: [new Float32Array(300)],
            startSample: 5000,
            sampleCount: 300,
            duration: 0.3,
          }),
      },
      selection: { start: 5, end: 5.3, channel: 0 },
    });
    expect(calculator.jobs).toHaveLength(1);
    await settle();
    expect(calculator.jobs.map(({ job }) => job.samples.length)).toEqual([1000, 300]);
  });

  it("publishes only the newest of two quick computations and reports loading across both", async () => {
    // The second change comes while the first computation is in the worker; it waits for it.
    const { computation, calculator, log, change } = setUp();
    computation.windowOpened();
    await settle();
    change({ selection: { start: 1, end: 2, channel: null } });
    await settle();
    expect(calculator.jobs).toHaveLength(1);

    calculator.answer(0, -50);
    await settle();
    expect(calculator.jobs).toHaveLength(2);
    calculator.answer(1, -20);
    await settle();

    expect(log).toEqual(["loading true", "result -20", "loading false"]);
  });

  it("sends the worker only the newest of the computations asked while it is busy", async () => {
    const { computation, calculator, log, change } = setUp();
    computation.windowOpened();
    await settle();
    for (const start of [1, 2, 3]) {
      change({ selection: { start, end: start + 0.5, channel: null } });
      await settle();
    }

    calculator.answer(0, -50);
    await settle();
    expect(calculator.jobs.map(({ job }) => job.samples[0])).toEqual([0, 1500]);
    calculator.answer(1, -20);
    await settle();
    expect(log).toEqual(["loading true", "result -20", "loading false"]);
  });

  it("stops the worker's stale computation, so the newest starts without waiting for it", async () => {
    const { computation, calculator, log, change } = setUp({}, true);
    computation.windowOpened();
    await settle();
    change({ selection: { start: 2, end: 2.5, channel: null } });
    await settle();
    // The first job was never answered: cancelled, it handed its turn on.
    expect(calculator.jobs.map(({ job }) => job.samples[0])).toEqual([0, 1000]);
    calculator.answer(1, -30);
    await settle();
    expect(log).toEqual(["loading true", "result -30", "loading false"]);
  });

  it("builds the result on the displayed scale from the selection's channel", async () => {
    const { computation, calculator, results } = setUp({
      selection: { start: 1, end: 1.5, channel: 0 },
    });
    computation.windowOpened();
    await settle();
    const { job } = calculator.jobs[0];
    expect(job.sampleRate).toBe(RATE * 10);
    expect(job.fftSize).toBe(256);
    expect(job.samples).toHaveLength(500);
    expect(job.samples[0]).toBe(1000);

    calculator.answer(0, -30);
    await settle();
    expect(results[0]).toMatchObject({
      frequencyMin: 200,
      frequencyMax: 4000,
      interval: "0.10000s — 0.15000s",
      settings: { fftSize: 256, windowKind: "hann" },
    });
  });

  it.each([
    ["no samples in memory", { document: { ...setUp().inputs().document, channels: [] } }],
    ["a sample rate of zero", { document: { ...setUp().inputs().document, sampleRate: 0 } }],
  ])("computes nothing with %s, and loading still ends", async (_name, patch) => {
    const { computation, calculator, log } = setUp(patch);
    await computation.compute(true);
    expect(calculator.jobs).toHaveLength(0);
    expect(log).toEqual(["loading true", "loading false"]);
  });

  it("reads a stretch that is not in memory through the document, and gives up on a short read", async () => {
    const base = setUp().inputs().document;
    const readAudioRange = vi.fn((start: number, count: number) =>
      Promise.resolve({
        channels: [new Float32Array(count).fill(0.25)],
        startSample: start,
        sampleCount: start > 3000 ? count - 1 : count,
        duration: count / RATE,
      }),
    );
    const document = { ...base, channels: [new Float32Array(1000)], readAudioRange };
    const { computation, calculator, change } = setUp({
      document,
      selection: { start: 2, end: 2.5, channel: null },
    });
    await Promise.race([computation.compute(true), settle()]);
    expect(readAudioRange).toHaveBeenCalledWith(2000, 500);
    expect(calculator.jobs[0].job.samples[0]).toBe(0.25);

    change({ selection: { start: 3.2, end: 3.4, channel: null } });
    await settle();
    expect(calculator.jobs).toHaveLength(1);
  });

  it("ends a failed computation without a result and logs it", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { computation, calculator, log } = setUp();
    computation.windowOpened();
    await settle();
    calculator.jobs[0].reject(new Error("worker crashed"));
    await settle();
    expect(log).toEqual(["loading true", "loading false"]);
    expect(error).toHaveBeenCalledWith("Unable to compute the power spectrum.", expect.any(Error));
  });

  it("drops a computation still running when the window closes", async () => {
    const { computation, calculator, log } = setUp();
    computation.windowOpened();
    await settle();
    computation.windowClosed();
    calculator.answer(0, -40);
    await settle();
    expect(log).toEqual(["loading true", "loading false"]);
  });

  it("stops the worker's computation when the window closes", async () => {
    const { computation, log } = setUp({}, true);
    computation.windowOpened();
    await settle();
    computation.windowClosed();
    await settle();
    expect(log).toEqual(["loading true", "loading false"]);
  });

  it("skips an unforced computation when continuous update is off", async () => {
    const { computation, calculator } = setUp({
      settings: { ...DEFAULT_POWER_SPECTRUM_SETTINGS, continuousUpdate: false },
    });
    await computation.compute(false);
    expect(calculator.jobs).toHaveLength(0);
  });

  it("recomputes on a change of what it reads, and only then", async () => {
    const { calculator, change, inputs } = setUp();
    const changes: Partial<PowerSpectrumInputs>[] = [
      { isDirty: true },
      { isDirty: true },
      { selection: { start: 0, end: 1, channel: 1 } },
      { selection: { start: 0, end: 1, channel: 1 } },
      { frequencyMax: 300 },
      { settings: { ...inputs().settings, windowKind: "blackman" } },
    ];
    for (const patch of changes) {
      change(patch);
      await settle();
      calculator.answerAll();
      await settle();
    }
    expect(calculator.jobs.map(({ job }) => job.windowKind)).toEqual([
      "hann",
      "hann",
      "hann",
      "blackman",
    ]);
  });
});

describe("automatic selection", () => {
  it.each([
    ["at the marker", 1.5, { start: 1.5, end: 1.756 }],
    ["pulled back to end at the document's end", 3.9, { start: 3.744, end: 4 }],
  ])("opening with only a marker selects one FFT length %s", (_name, marker, expected) => {
    const { computation, inputs } = setUp({ selectionMarker: marker, selectionChannel: 1 });
    computation.settleInterval();
    const selection = inputs().selection as SpectrumInterval;
    expect(selection.start).toBeCloseTo(expected.start, 9);
    expect(selection.end).toBeCloseTo(expected.end, 9);
    expect(selection.channel).toBe(1);
    expect(inputs().selectionMarker).toBeNull();
  });

  it("leaves a drawn selection alone when opening", () => {
    const drawn = { start: 1, end: 3, channel: null };
    const { computation, inputs } = setUp({ selection: drawn, selectionMarker: 2 });
    computation.settleInterval();
    expect(inputs().selection).toBe(drawn);
  });

  // The computation of the first selection has started in the worker; like the real worker,
  // the double drops it when the next computation cancels it.
  it("lengthens its own selection when another FFT size is picked", async () => {
    const { computation, calculator, inputs } = setUp({}, true);
    computation.selectInterval(1, 0);
    computation.fftSizePicked(2048);
    await settle();
    expect(inputs().selection).toEqual({ start: 1, end: 3.048, channel: 0 });
    expect(calculator.jobs.at(-1)?.job).toMatchObject({ fftSize: 2048 });
    expect(calculator.jobs.at(-1)?.job.samples).toHaveLength(2048);
  });

  it("keeps a selection drawn by the user (even with the same times) and recomputes", async () => {
    const { computation, calculator, change, inputs } = setUp({}, true);
    computation.selectInterval(1, 0);
    const drawn = { ...(inputs().selection as SpectrumInterval) };
    change({ selection: drawn });
    computation.fftSizePicked(1024);
    await settle();
    expect(inputs().selection).toBe(drawn);
    expect(calculator.jobs.at(-1)?.job).toMatchObject({ fftSize: 1024 });
  });

  it("ignores a size that is not an FFT size, and forgets the picked one when the window closes", async () => {
    const { computation, calculator } = setUp();
    computation.fftSizePicked(1000);
    await settle();
    expect(calculator.jobs).toHaveLength(0);
    computation.fftSizePicked(64);
    await settle();
    calculator.answerAll();
    computation.windowClosed();
    await settle();
    expect(calculator.jobs.map(({ job }) => job.fftSize)).toEqual([64, 256]);
  });
});
