// Test support: an independent NumPy implementation of the power spectrum estimator, run under
// the system's Python, so the tests compare against arithmetic written apart from ours.

import { execFileSync } from "node:child_process";

export const PYTHON = "/usr/bin/python3";

/** Python source defining `window(kind, n)` and `power_spectrum(x, n, kind)` (dB per bin). */
export const NUMPY_ESTIMATOR = String.raw`
import math
import numpy as np

def window(kind, n):
    if n <= 1:
        return np.ones(n, np.float32)
    i = np.arange(n, dtype=np.float64)
    r = 2 * np.pi * i / (n - 1)
    if kind == "hann":
        w = 0.5 - 0.5 * np.cos(r)
    elif kind == "hamming":
        w = 0.54 - 0.46 * np.cos(r)
    elif kind == "blackman":
        w = 0.42 - 0.5 * np.cos(r) + 0.08 * np.cos(2 * r)
    else:
        w = np.ones(n)
    return w.astype(np.float32)

def power_spectrum(x, n, kind):
    x = np.asarray(x, np.float32)
    w = window(kind, n)
    if len(x) <= n:
        frames = np.zeros((1, n), np.float32)
        frames[0, : len(x)] = x
    else:
        hop = max(1, int(n * 0.25))
        frames = np.lib.stride_tricks.sliding_window_view(x, n)[::hop]
    windowed = (frames * w).astype(np.float32).astype(np.float64)
    magnitudes = np.abs(np.fft.fft(windowed, axis=1))[:, : n // 2] / n
    levels = np.maximum(-160.0, 20 * np.log10(magnitudes + 1e-12))
    keep = max(1, math.ceil(levels.shape[0] * 0.5))
    strongest = -np.sort(-levels, axis=0)[:keep]
    return strongest.mean(axis=0)
`;

/** Runs `body` after the estimator's definitions with the given arguments; answers its stdout. */
export function runNumpy(body: string, args: readonly string[]): string {
  return execFileSync(PYTHON, ["-c", `${NUMPY_ESTIMATOR}\n${body}`, ...args], {
    encoding: "utf8",
    maxBuffer: 64 * 1024 * 1024,
  });
}
