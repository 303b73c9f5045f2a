import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { RealFft, fftMagnitudes } from "./fft";

const PYTHON = "/usr/bin/python3";
const SIZES = [64, 128, 256, 512, 1024, 2048, 4096, 8192];
const SIGNALS = ["noise", "sine-on-bin", "sine-between-bins", "impulse-at-0", "impulse-late"];

// For every size and signal: the frame as float32 and NumPy's |FFT| / N of bins 0 … N/2 − 1
// as float64, both little-endian.
const REFERENCE_SCRIPT = String.raw`
import sys
import numpy as np
out, sizes = sys.argv[1], [int(s) for s in sys.argv[2].split(",")]
rng = np.random.default_rng(7)
for n in sizes:
    t = np.arange(n)
    k = n // 8
    signals = {
        "noise": rng.normal(0, 0.3, n),
        "sine-on-bin": np.cos(2 * np.pi * k * t / n),
        "sine-between-bins": 0.8 * np.sin(2 * np.pi * (k + 0.37) * t / n + 0.3),
        "impulse-at-0": np.eye(1, n, 0)[0],
        "impulse-late": -0.5 * np.eye(1, n, n // 2 + 3)[0],
    }
    for name, signal in signals.items():
        frame = signal.astype("<f4")
        frame.tofile(f"{out}/{name}-{n}.f32")
        magnitudes = np.abs(np.fft.fft(frame.astype(np.float64)))[: n // 2] / n
        magnitudes.astype("<f8").tofile(f"{out}/{name}-{n}.f64")
`;

let directory = "";

function readArrayBuffer(name: string): ArrayBuffer {
  // Small files may come back as a slice of a shared pool: copy out exactly their bytes.
  const bytes = readFileSync(join(directory, name));
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
}

beforeAll(() => {
  directory = mkdtempSync(join(tmpdir(), "fft-"));
  execFileSync(PYTHON, ["-c", REFERENCE_SCRIPT, directory, SIZES.join(",")]);
});

afterAll(() => {
  rmSync(directory, { recursive: true, force: true });
});

describe("fftMagnitudes against NumPy", () => {
  const cases = SIZES.flatMap((size) => SIGNALS.map((signal) => [signal, size] as const));

  it.each(cases)("%s, N = %i", (signal, size) => {
    const frame = new Float32Array(readArrayBuffer(`${signal}-${size}.f32`));
    const expected = new Float64Array(readArrayBuffer(`${signal}-${size}.f64`));

    const magnitudes = fftMagnitudes(frame);

    expect(magnitudes).toHaveLength(size / 2);
    const peak = Math.max(...expected);
    const worst = Math.max(...expected.map((value, k) => Math.abs(magnitudes[k] - value)));
    // Within single-precision rounding of the spectrum's scale.
    expect(worst).toBeLessThanOrEqual(2 ** -24 * peak);
  });
});

describe("RealFft", () => {
  it("transforms the smallest sizes", () => {
    expect(Array.from(fftMagnitudes(new Float32Array([1, 3])))).toEqual([2]);
    expect(Array.from(fftMagnitudes(new Float32Array([1, 0, -1, 0])))).toEqual([0, 0.5]);
    expect(fftMagnitudes(new Float32Array([5]))).toHaveLength(0);
  });

  it("rounds each windowed product to single precision", () => {
    // 1 + 2^-20 squared needs 41 bits; in single precision it is 1 + 2^-19.
    const x = 1 + 2 ** -20;
    const fft = RealFft.ofSize(2);
    const buffers = fft.createBuffers();
    fft.loadWindowed(new Float32Array([x, 0]), 0, new Float32Array([x, 1]), buffers);
    const magnitudes = new Float64Array(1);
    fft.magnitudes(buffers, magnitudes);
    expect(magnitudes[0]).toBe((1 + 2 ** -19) / 2);
  });

  it("reads the frame at the given offset and leaves no state between frames", () => {
    const samples = new Float32Array(96).map((_, i) => Math.sin(i * 0.7) + (i % 5) * 0.1);
    const window = new Float32Array(64).fill(1);
    const fft = RealFft.ofSize(64);
    const buffers = fft.createBuffers();
    const magnitudes = new Float64Array(32);
    fft.loadWindowed(samples, 0, window, buffers);
    fft.magnitudes(buffers, magnitudes);
    fft.loadWindowed(samples, 32, window, buffers);
    fft.magnitudes(buffers, magnitudes);
    expect(magnitudes).toEqual(fftMagnitudes(samples.slice(32)));
  });

  it("shares one transform per size", () => {
    expect(RealFft.ofSize(1024)).toBe(RealFft.ofSize(1024));
  });

  it.each([0, 3, 100, 0.5, -4, Number.NaN])("rejects the size %d", (size) => {
    expect(() => RealFft.ofSize(size)).toThrow(`The FFT size must be a power of two: ${size}.`);
  });
});
