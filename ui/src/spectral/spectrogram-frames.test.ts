import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { toDecibels } from "./decibels";
import { fftMagnitudes } from "./fft";
import {
  computeSpectrogramFrames,
  hopForOverlap,
  type SpectrogramFramesInput,
} from "./spectrogram-frames";
import { makeWindow } from "./window";

const PYTHON = "/usr/bin/python3";

function noise(length: number, seed: number): Float32Array {
  const samples = new Float32Array(length);
  let state = seed;
  for (let i = 0; i < length; i += 1) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    samples[i] = state / 2 ** 32 - 0.5;
  }
  return samples;
}

function request(overrides: Partial<SpectrogramFramesInput>): SpectrogramFramesInput {
  const samples = overrides.samples ?? noise(10000, 1);
  return {
    samples,
    segmentStartSample: 0,
    startSample: 0,
    endSample: samples.length,
    fftSize: 512,
    overlap: 0,
    windowKind: "hann",
    ...overrides,
  };
}

/** Frame starts relative to the segment. */
function frameStarts(input: SpectrogramFramesInput): number[] {
  const result = computeSpectrogramFrames(input);
  return result.frames.map(
    (_, i) => result.startSample - input.segmentStartSample + i * result.hopSize,
  );
}

describe("hopForOverlap", () => {
  it.each([
    [512, 0, 512],
    [512, 50, 256],
    [512, 95, 25],
    [8192, 95, 409],
    [512, 80.4, Math.floor(512 * 0.196)],
    [512, 100, 1],
    [64, 99.9, 1],
    [512, Number.NaN, 1],
  ])("N = %i at %d %% overlap steps %i samples", (size, overlap, hop) => {
    expect(hopForOverlap(size, overlap)).toBe(hop);
  });
});

describe("computeSpectrogramFrames framing", () => {
  it("starts one FFT length before the tile and ends at or before its end", () => {
    // Segment 10 000 samples from absolute 50 000; tile [54 096, 56 000).
    const input = request({ segmentStartSample: 50000, startSample: 54096, endSample: 56000 });
    const result = computeSpectrogramFrames(input);
    expect(result.startSample).toBe(53584);
    expect(result.hopSize).toBe(512);
    expect(result.fftSize).toBe(512);
    expect(frameStarts(input)).toEqual([3584, 4096, 4608, 5120, 5632]);
  });

  it.each([
    ["a tile at the segment start", { startSample: 0, endSample: 1000 }, [0, 512]],
    // limit = min(L, 9900 + 512): the last start is at most L − N.
    ["a tile at the segment end", { startSample: 9000, endSample: 9900 }, [8488, 9000]],
    // Clamped to the last whole frame of the segment.
    ["a tile past the segment end", { startSample: 20000, endSample: 22000 }, [9488]],
    ["an empty tile", { startSample: 5000, endSample: 5000 }, [4488, 5000]],
    [
      "95 % overlap",
      { startSample: 4000, endSample: 4030, overlap: 95 },
      Array.from({ length: 22 }, (_, i) => 3488 + 25 * i),
    ],
  ])("frames %s", (_, overrides, starts) => {
    expect(frameStarts(request(overrides))).toEqual(starts);
  });

  it("gives no frames, but a start, for a segment shorter than N", () => {
    const result = computeSpectrogramFrames(
      request({
        samples: noise(511, 2),
        segmentStartSample: 1000,
        startSample: 1000,
        endSample: 1511,
      }),
    );
    expect(result.frames).toEqual([]);
    expect(result.startSample).toBe(1000);
  });

  it("rejects an FFT size that is not a power of two", () => {
    expect(() => computeSpectrogramFrames(request({ fftSize: 500 }))).toThrow(
      "The FFT size must be a power of two: 500.",
    );
  });
});

describe("computeSpectrogramFrames levels", () => {
  it("gives −120 dB in every bin for silence", () => {
    const result = computeSpectrogramFrames(request({ samples: new Float32Array(2048) }));
    expect(result.frames).toHaveLength(4);
    for (const frame of result.frames) expect(frame).toEqual(new Float32Array(256).fill(-120));
  });

  it("puts a full-scale rectangular sine at bin k at magnitude 0.5, about −6 dB", () => {
    const size = 256;
    const k = 37;
    const samples = new Float32Array(size).map((_, n) => Math.cos((2 * Math.PI * k * n) / size));
    const [frame] = computeSpectrogramFrames(
      request({ samples, fftSize: size, windowKind: "rectangular" }),
    ).frames;
    expect(fftMagnitudes(samples)[k]).toBeCloseTo(0.5, 7);
    expect(frame[k]).toBeCloseTo(-6.0206, 3);
    // Float32 samples leave leakage far below the floor everywhere else.
    expect(Array.from(frame).filter((level, bin) => bin !== k && level !== -120)).toEqual([]);
  });

  it.each(["hann", "hamming", "blackman", "cosine", "parzen", "rectangular"])(
    "equals window, magnitudes and decibels applied frame by frame (%s)",
    (windowKind) => {
      const input = request({ samples: noise(3000, 3), fftSize: 256, overlap: 60, windowKind });
      const result = computeSpectrogramFrames(input);
      const window = makeWindow(windowKind, 256);
      expect(result.frames.length).toBeGreaterThan(20);
      result.frames.forEach((frame, i) => {
        const start = i * result.hopSize;
        const windowed = input.samples.slice(start, start + 256).map((x, n) => x * window[n]);
        const expected = Float32Array.from(fftMagnitudes(windowed), toDecibels);
        expect(frame).toEqual(expected);
      });
    },
  );

  it("matches levels computed with NumPy (Hann, 75 % overlap)", () => {
    const reference = JSON.parse(
      execFileSync(
        PYTHON,
        [
          "-c",
          `import json, numpy as np
n, hop = 1024, 256
x = np.random.default_rng(11).normal(0, 0.2, 6000).astype(np.float32)
w = np.hanning(n).astype(np.float32)
frames = []
for c in range(0, len(x) - n + 1, hop):
    m = np.abs(np.fft.fft((x[c:c + n] * w).astype(np.float64)))[: n // 2] / n
    frames.append([float(v) for v in np.maximum(-120, 20 * np.log10(m + 1e-8)).astype(np.float32)])
print(json.dumps({"samples": [float(v) for v in x], "frames": frames}))`,
        ],
        { encoding: "utf8", maxBuffer: 64 * 1024 * 1024 },
      ),
    ) as { samples: number[]; frames: number[][] };
    const samples = Float32Array.from(reference.samples);
    const result = computeSpectrogramFrames(
      request({ samples, fftSize: 1024, overlap: 75, endSample: samples.length }),
    );
    expect(result.frames).toHaveLength(reference.frames.length);
    const worst = Math.max(
      ...result.frames.map((frame, i) =>
        Math.max(...reference.frames[i].map((level, k) => Math.abs(frame[k] - level))),
      ),
    );
    // A window coefficient rounded one step apart moves a deep bin by far less than this.
    expect(worst).toBeLessThan(1e-3);
  });

  it("keeps every frame's levels in one buffer that the result owns", () => {
    const result = computeSpectrogramFrames(request({ overlap: 50 }));
    const buffer = result.frames[0].buffer;
    expect(result.frames.every((frame) => frame.buffer === buffer && frame.length === 256)).toBe(
      true,
    );
    expect(buffer.byteLength).toBe(result.frames.length * 256 * 4);
  });
});
