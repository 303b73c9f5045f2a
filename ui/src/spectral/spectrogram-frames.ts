// Turns one tile's samples into frames of levels in dB (window, FFT magnitudes, decibels).
// Which tiles to compute, and where, is the planner's business; this module only does arithmetic.
//
// All frames of a tile live in one Float32Array and each frame is a view on it: one allocation
// and one buffer to hand back, instead of thousands of small ones at high overlap.

import { DecibelConverter } from "./decibels";
import { RealFft } from "./fft";
import { makeWindow } from "./window";

/** The frames of one tile. */
export interface SpectrogramResult {
  /** Levels in dB of bins 0 … N/2 − 1, one array per frame, in time order. */
  frames: Float32Array<ArrayBuffer>[];
  /** Samples between the starts of consecutive frames (≥ 1). */
  hopSize: number;
  fftSize: number;
  /** Absolute index of the first sample of frame 0; frame i starts hopSize × i later. */
  startSample: number;
}

export interface SpectrogramFramesInput {
  /** One channel's samples from `segmentStartSample` on. */
  samples: Float32Array;
  segmentStartSample: number;
  /** The tile's absolute span, half-open. */
  startSample: number;
  endSample: number;
  fftSize: number;
  /** Percent, possibly fractional. */
  overlap: number;
  windowKind: string;
}

export function hopForOverlap(fftSize: number, overlapPercent: number): number {
  const hop = Math.floor(fftSize * (1 - overlapPercent / 100));
  return Number.isFinite(hop) && hop >= 1 ? hop : 1;
}

/**
 * Frames of one tile. With enough samples around it, the first frame starts one FFT length before
 * the tile and the last starts at or before its end, so frame centres run from half a window
 * before the tile to half a window after it. A segment shorter than N gives no frames.
 */
export function computeSpectrogramFrames(input: SpectrogramFramesInput): SpectrogramResult {
  const { samples, segmentStartSample, fftSize } = input;
  const fft = RealFft.ofSize(fftSize);
  const hop = hopForOverlap(fftSize, input.overlap);
  const length = samples.length;
  const first = Math.max(
    0,
    Math.min(length - fftSize, input.startSample - segmentStartSample - fftSize),
  );
  const limit = Math.min(length, input.endSample - segmentStartSample + fftSize);
  const count = first + fftSize <= limit ? Math.floor((limit - fftSize - first) / hop) + 1 : 0;

  const bins = fftSize >> 1;
  const levels = new Float32Array(count * bins);
  const frames: Float32Array<ArrayBuffer>[] = new Array(count);
  const window = makeWindow(input.windowKind, fftSize);
  const buffers = fft.createBuffers();
  const magnitudes = new Float64Array(bins);
  const decibels = new DecibelConverter(bins);

  for (let i = 0, start = first; i < count; i += 1, start += hop) {
    fft.loadWindowed(samples, start, window, buffers);
    fft.magnitudes(buffers, magnitudes);
    const base = i * bins;
    decibels.convert(magnitudes, levels, base);
    frames[i] = levels.subarray(base, base + bins);
  }

  return { frames, hopSize: hop, fftSize, startSample: first + segmentStartSample };
}
