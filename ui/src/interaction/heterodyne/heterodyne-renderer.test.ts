import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { ArraySource, FakeAudioEnvironment, ramp, settle } from "../playback/playback-test-support";
import { HETERODYNE_BLOCK_FRAMES } from "../playback/audio-environment";
import {
  HeterodyneRenderer,
  memorySamples,
  streamedSamples,
  type HeterodyneStart,
} from "./heterodyne-renderer";

const PYTHON = "/usr/bin/python3";
const OUTPUT_RATE = 44100;

// The detector computed directly from its definition with NumPy and SciPy: mix every document
// sample with the reference cosine at the real-time rate, three one-pole low-pass stages, gain,
// clip, then linear interpolation at the output positions.
const REFERENCE_SCRIPT = `
import json, sys
import numpy as np
from scipy.signal import lfilter
args = json.loads(sys.stdin.read())
s, F, r, f_ref = args["s"], args["F"], args["r"], args["fRef"]
x = np.asarray(args["x"], dtype=np.float64)
mixing = s * F
first = int(np.floor(args["start"]))
x = x[first:]
k = np.arange(len(x))
mixed = x * np.cos(2 * np.pi * f_ref * k / mixing)
cutoff = max(1.0, min(6000.0, 0.45 * r, 0.45 * mixing))
a = 1 - np.exp(-2 * np.pi * cutoff / mixing)
y = mixed
for _ in range(3):
    y = lfilter([a], [1, -(1 - a)], y)
positions = args["start"] - first + np.arange(args["count"]) * (mixing / r)
out = np.clip(np.interp(positions, k, y) * 1.8, -1, 1)
print(json.dumps(out.tolist()))
`;

function tone(sampleRate: number, frequency: number, seconds: number): Float32Array {
  return Float32Array.from(
    { length: Math.round(sampleRate * seconds) },
    (_, index) => 0.5 * Math.sin((2 * Math.PI * frequency * index) / sampleRate),
  );
}

async function render(
  request: Omit<HeterodyneStart, "loop">,
  blocks: number,
  loop = true,
): Promise<Float32Array> {
  const environment = new FakeAudioEnvironment(OUTPUT_RATE);
  const renderer = new HeterodyneRenderer(environment, { onStart: () => {}, onStop: () => {} });
  renderer.start({ ...request, loop });
  await settle();
  const out = new Float32Array(blocks * HETERODYNE_BLOCK_FRAMES);
  for (let block = 0; block < blocks; block++) {
    out.set(environment.lastOutput.pull()[0], block * HETERODYNE_BLOCK_FRAMES);
    await settle();
  }
  return out;
}

/** Amplitude of the component at `frequency`, from a Hann-windowed DFT bin. */
function level(signal: Float32Array, rate: number, frequency: number): number {
  let re = 0;
  let im = 0;
  let weight = 0;
  for (let index = 0; index < signal.length; index++) {
    const window = 0.5 - 0.5 * Math.cos((2 * Math.PI * index) / (signal.length - 1));
    const angle = (2 * Math.PI * frequency * index) / rate;
    re += signal[index] * window * Math.cos(angle);
    im -= signal[index] * window * Math.sin(angle);
    weight += window;
  }
  return (2 * Math.hypot(re, im)) / weight;
}

describe("heterodyne rendering", () => {
  it.each([
    // Two blocks cover 0.09 s of real time: 0.93 s of a ×10 recording.
    {
      what: "a 384 kHz recording in real time",
      s: 384000,
      F: 1,
      toneHz: 45000,
      startTime: 0.01,
      seconds: 0.2,
    },
    {
      what: "a ×10 time-expanded recording",
      s: 38400,
      F: 10,
      toneHz: 4500,
      startTime: 0.1,
      seconds: 1.2,
    },
  ])(
    "matches a direct computation for $what",
    { timeout: 30000 },
    async ({ s, F, toneHz, startTime, seconds }) => {
      const x = tone(s, toneHz, seconds);
      const out = await render(
        {
          startTime,
          endTime: seconds,
          frequency: 40000,
          interpretationFactor: F,
          samples: memorySamples(x, s),
        },
        2,
      );
      const reference = JSON.parse(
        execFileSync(PYTHON, ["-c", REFERENCE_SCRIPT], {
          input: JSON.stringify({
            s,
            F,
            r: OUTPUT_RATE,
            fRef: 40000,
            x: Array.from(x),
            start: startTime * s,
            count: out.length,
          }),
          encoding: "utf8",
          maxBuffer: 1 << 26,
        }),
      ) as number[];
      const worst = reference.reduce(
        (max, value, index) => Math.max(max, Math.abs(value - out[index])),
        0,
      );
      expect(worst).toBeLessThan(1e-5);
    },
  );

  it.each([
    // A 45 kHz call at the 40 kHz reference sounds at 5 kHz and must not also fold to 3.2 kHz.
    { toneHz: 45000, heard: 5000, absent: [3200] },
    // A 50 kHz call, 10 kHz away, gives nothing in the audible band below the cutoff.
    { toneHz: 50000, heard: 10000, absent: [1800, 3000, 5000] },
  ])(
    "lets only the band around the reference through for a $toneHz Hz tone",
    async ({ toneHz, heard, absent }) => {
      const s = 384000;
      const out = await render(
        {
          startTime: 0,
          endTime: 1,
          frequency: 40000,
          interpretationFactor: 1,
          samples: memorySamples(tone(s, toneHz, 1), s),
        },
        12,
      );
      const settled = out.subarray(2048);
      const heardLevel = level(settled, OUTPUT_RATE, heard);
      expect(heardLevel).toBeGreaterThan(0.05);
      for (const frequency of absent) {
        expect(level(settled, OUTPUT_RATE, frequency)).toBeLessThan(heardLevel / 300);
      }
    },
  );

  it("loops within its range", async () => {
    // 1000 samples per second in real time against a 44.1 kHz output: each sample lasts 44.1
    // output samples, so a 0.01 s loop of a ramp repeats every 441 frames.
    const s = 1000;
    const x = ramp(100, 0.001);
    const out = await render(
      {
        startTime: 0.02,
        endTime: 0.03,
        frequency: 0,
        interpretationFactor: 1,
        samples: memorySamples(x, s),
      },
      1,
    );
    expect(out[441 * 2 + 100]).toBeCloseTo(out[441 + 100], 3);
    expect(out[441 + 100]).not.toBeCloseTo(out[441 + 300], 3);
  });

  it("renders again from what was heard when the reference changes", async () => {
    const s = 44100;
    const environment = new FakeAudioEnvironment(OUTPUT_RATE);
    const renderer = new HeterodyneRenderer(environment, { onStart: () => {}, onStop: () => {} });
    renderer.start({
      startTime: 0,
      endTime: 10,
      frequency: 40000,
      interpretationFactor: 1,
      loop: true,
      samples: memorySamples(tone(s, 41000, 10), s),
    });
    await settle();
    const output = environment.lastOutput;
    for (let block = 0; block < 20; block++) output.pull();
    output.time = 0.25;
    expect(renderer.currentTime()).toBeCloseTo(0.25, 6);
    renderer.setFrequency(41000);
    expect(output.discards).toBe(1);
    // The next block is the first one rendered after the heard quarter second.
    output.pull();
    output.time += HETERODYNE_BLOCK_FRAMES / OUTPUT_RATE;
    expect(renderer.currentTime()).toBeCloseTo(0.25 + HETERODYNE_BLOCK_FRAMES / OUTPUT_RATE, 6);
  });

  it("starts a stream only once its first chunk is read, and never when that read fails", async () => {
    const s = 1000;
    const source = new ArraySource([tone(s, 100, 10)], s);
    const environment = new FakeAudioEnvironment(OUTPUT_RATE);
    const events: string[] = [];
    const renderer = new HeterodyneRenderer(environment, {
      onStart: () => events.push("start"),
      onStop: () => events.push("stop"),
    });
    const start = { startTime: 1, endTime: 2, frequency: 0, interpretationFactor: 1, loop: true };
    source.hold = true;
    renderer.start({ ...start, samples: streamedSamples(source) });
    const waiting = environment.lastOutput;
    waiting.pull();
    expect([waiting.written, waiting.resumed, renderer.active, events]).toEqual([
      0,
      false,
      false,
      [],
    ]);
    source.releaseHeld();
    await settle();
    expect([waiting.resumed, renderer.active, events]).toEqual([true, true, ["start"]]);

    renderer.stop(true);
    source.failing = true;
    renderer.start({ ...start, startTime: 5, samples: streamedSamples(source) });
    await settle();
    const failed = environment.lastOutput;
    expect([failed.resumed, failed.closed, renderer.active]).toEqual([false, true, false]);
    expect(events).toEqual(["start", "stop"]);
  });

  it("streams channel 0 of a source with the same output as from memory", async () => {
    const s = 96000;
    const x = tone(s, 41000, 8.5);
    const request = { startTime: 3.9, endTime: 8.5, frequency: 40000, interpretationFactor: 1 };
    const fromMemory = await render({ ...request, samples: memorySamples(x, s) }, 8);
    const source = new ArraySource([x, new Float32Array(x.length)], s);
    const streamed = await render({ ...request, samples: streamedSamples(source) }, 8);
    const firstSound = streamed.findIndex((value) => value !== 0);
    // A block may fall silent while the next chunk is read; after it the sound is the same.
    const tail = streamed.subarray(HETERODYNE_BLOCK_FRAMES * 2);
    const matching = fromMemory.subarray(fromMemory.length - tail.length);
    expect(firstSound).toBe(0);
    expect(source.reads).toEqual(["0:384000", "384000:384000"]);
    expect(Array.from(tail)).toEqual(Array.from(matching));
  });
});
