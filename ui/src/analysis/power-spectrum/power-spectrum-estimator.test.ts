import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  computePowerSpectrum,
  meanDecibels,
  powerDecibels,
  PowerSpectrumScratch,
} from "./power-spectrum-estimator";
import { analysedSamples } from "./power-spectrum-interval";
import { runNumpy } from "./numpy-power-spectrum";

// Each case: a fixed-seed stereo signal (noise, and a tone that starts halfway so that the
// strongest half of the frames differs from all of them), which channel is analysed (-1: the
// mean of both), N and the window. Python writes the signal and its reference curve.
const CASES = [
  { name: "300 samples, zero-padded", length: 300, channel: 0, fftSize: 512, window: "hann" },
  { name: "exactly 512 samples", length: 512, channel: 0, fftSize: 512, window: "hann" },
  {
    name: "10,000 samples: 38 of 75 frames",
    length: 10000,
    channel: 0,
    fftSize: 512,
    window: "hann",
  },
  { name: "the right channel alone", length: 6000, channel: 1, fftSize: 256, window: "blackman" },
  { name: "the mean of two channels", length: 6000, channel: -1, fftSize: 1024, window: "hamming" },
  {
    name: "a 64-point FFT, rectangular",
    length: 5000,
    channel: 0,
    fftSize: 64,
    window: "rectangular",
  },
] as const;

const SCRIPT = String.raw`
import sys, json
out = sys.argv[1]
cases = json.loads(sys.argv[2])
rng = np.random.default_rng(11)
for i, case in enumerate(cases):
    m = case["length"]
    t = np.arange(m) / 192000.0
    tone = np.where(np.arange(m) >= m // 2, 0.6 * np.sin(2 * np.pi * 41000 * t), 0.0)
    left = (rng.normal(0, 0.05, m) + tone).astype(np.float32)
    right = (rng.normal(0, 0.2, m) + 0.3 * np.sin(2 * np.pi * 12000 * t)).astype(np.float32)
    np.stack([left, right]).astype("<f4").tofile(f"{out}/{i}.f32")
    if case["channel"] == 0:
        x = left
    elif case["channel"] == 1:
        x = right
    else:
        x = ((left.astype(np.float64) + right) / 2).astype(np.float32)
    power_spectrum(x, case["fftSize"], case["window"]).astype("<f8").tofile(f"{out}/{i}.f64")
`;

let directory = "";

function readBytes(name: string): ArrayBuffer {
  const bytes = readFileSync(join(directory, name));
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
}

beforeAll(() => {
  directory = mkdtempSync(join(tmpdir(), "power-spectrum-"));
  runNumpy(SCRIPT, [directory, JSON.stringify(CASES)]);
});

afterAll(() => {
  rmSync(directory, { recursive: true, force: true });
});

describe("computePowerSpectrum against NumPy", () => {
  it.each(CASES.map((item, index) => [item.name, item, index] as const))(
    "%s",
    (_name, item, index) => {
      const stereo = new Float32Array(readBytes(`${index}.f32`));
      const channels = [stereo.subarray(0, item.length), stereo.subarray(item.length)];
      const expected = new Float64Array(readBytes(`${index}.f64`));
      const samples = analysedSamples(
        channels,
        item.channel === -1 ? null : item.channel,
        0,
        item.length,
      );

      const curve = computePowerSpectrum(samples, 192000, item.fftSize, item.window);

      expect(curve).toHaveLength(item.fftSize / 2);
      curve.forEach((point, k) => {
        expect(point.frequency).toBeCloseTo((k * 192000) / item.fftSize, 9);
        expect(point.decibels).toBeCloseTo(expected[k], 6);
      });
    },
  );
});

describe("computePowerSpectrum", () => {
  it("floors silence at −160 dB in every bin", () => {
    const curve = computePowerSpectrum(new Float32Array(2000), 48000, 128, "hann");
    expect(curve.every((point) => point.decibels === -160)).toBe(true);
  });

  it("reads a NaN sample's frames as the floor instead of poisoning the curve", () => {
    expect(powerDecibels(Number.NaN)).toBe(-160);
    // The first frame is silent, so its levels are the floor in every bin; a NaN in it must
    // give exactly the same curve (frames with a NaN read as the floor and are ranked as such).
    const silentStart = Float32Array.from({ length: 6000 }, (_, n) =>
      n < 512 ? 0 : Math.sin(n * 0.3) * (n % 7 === 0 ? 0.9 : 0.2),
    );
    const withNaN = Float32Array.from(silentStart);
    withNaN[0] = Number.NaN;
    expect(computePowerSpectrum(withNaN, 48000, 512, "hann")).toEqual(
      computePowerSpectrum(silentStart, 48000, 512, "hann"),
    );
  });

  it("gives the same curves with work memory reused from larger and smaller computations", () => {
    const signal = Float32Array.from(
      { length: 20000 },
      (_, n) => Math.sin(n * 0.05) + (n % 13) / 40,
    );
    // [samples, N]: more frames than before, fewer, another size, one padded frame.
    const runs = [
      [4000, 256],
      [20000, 512],
      [3000, 512],
      [9000, 128],
      [400, 512],
    ] as const;
    const scratch = new PowerSpectrumScratch();
    for (const [length, fftSize] of runs) {
      const block = signal.subarray(0, length);
      expect(computePowerSpectrum(block, 48000, fftSize, "hann", scratch)).toEqual(
        computePowerSpectrum(block, 48000, fftSize, "hann"),
      );
    }
  });

  it("refuses an FFT size that is not a power of two", () => {
    expect(() => computePowerSpectrum(new Float32Array(10), 48000, 500, "hann")).toThrow(
      "The FFT size must be a power of two: 500.",
    );
  });
});

describe("meanDecibels", () => {
  const repeat = (value: number, count: number) => new Array<number>(count).fill(value);
  it.each<[string, number[], number]>([
    ["silence, all on the floor", repeat(0, 50), 50],
    ["values on both sides of the floor", [0, 1e-9, 5e-9, 1e-3, 0.5, 2], 6],
    ["many small values, whose product underflows", repeat(1e-7, 300), 300],
    ["many large values, whose product overflows", repeat(3e29, 300), 300],
    [
      "alternating small and large values",
      Array.from({ length: 400 }, (_, k) => (k % 2 === 0 ? 1e-7 : 1e6)),
      400,
    ],
    ["only the first `count` values", [0.1, 0.2, 1e-30, 1e-30], 2],
  ])("is the mean of the levels: %s", (_name, values, count) => {
    const expected =
      values.slice(0, count).reduce((sum, value) => sum + powerDecibels(value), 0) / count;
    expect(meanDecibels(Float64Array.from(values), count)).toBeCloseTo(expected, 9);
  });

  it("keeps an infinite magnitude infinite", () => {
    expect(meanDecibels(Float64Array.from([0.1, Number.POSITIVE_INFINITY]), 2)).toBe(
      Number.POSITIVE_INFINITY,
    );
  });
});
