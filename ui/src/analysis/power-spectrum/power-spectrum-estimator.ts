// The power spectrum of one block of samples: frames of N with 75 % overlap (one zero-padded
// frame for a block no longer than N), each windowed and turned into dB with a −160 dB floor,
// and for every bin the mean of the strongest half of its frames' levels. No smoothing, no
// window-gain or one-sided correction. Where the samples come from is the caller's business.

import { RealFft } from "../../spectral/fft";
import { makeWindow } from "../../spectral/window";
import type { PowerSpectrumPoint } from "./power-spectrum-types";

export const POWER_SPECTRUM_OVERLAP = 0.75;
export const STRONGEST_FRACTION = 0.5;
export const POWER_FLOOR_DB = -160;
export const POWER_MAGNITUDE_EPSILON = 1e-12;

/** Frames transformed before their magnitudes are spread to the bins' runs. */
const FRAME_BATCH = 32;

/**
 * Frame batches, and bins ranked, between two pauses of a sliced computation: a 1 s selection at
 * 384 kHz with N = 512 pauses four times, some 10 ms of work apart on a quiet machine.
 */
const BATCHES_PER_SLICE = 32;
const BINS_PER_SLICE = 128;

/** Largest per-bin work memory kept between computations (a 1 s selection at 384 kHz needs 6 MB). */
const KEPT_WORK_BYTES = 32 * 1024 * 1024;

/**
 * Work memory reused from one computation to the next. Filling freshly allocated memory costs
 * as much as the transforms themselves (every page is faulted in), so a worker keeps one of these
 * for its lifetime; memory beyond KEPT_WORK_BYTES is allocated per call and let go.
 */
export class PowerSpectrumScratch {
  private kept = new Float64Array(0);

  /** `length` values whose previous contents are meaningless. */
  take(length: number): Float64Array {
    if (length * Float64Array.BYTES_PER_ELEMENT > KEPT_WORK_BYTES) return new Float64Array(length);
    if (this.kept.length < length) this.kept = new Float64Array(length);
    return this.kept.subarray(0, length);
  }
}

export function powerDecibels(magnitude: number): number {
  const level = 20 * Math.log10(magnitude + POWER_MAGNITUDE_EPSILON);
  // A NaN sample gives a NaN magnitude; it reads as the floor rather than poisoning the mean.
  return level > POWER_FLOOR_DB ? level : POWER_FLOOR_DB;
}

export function powerSpectrumHop(fftSize: number): number {
  return Math.max(1, Math.floor(fftSize * (1 - POWER_SPECTRUM_OVERLAP)));
}

/** Frames taken from M samples: one (zero-padded) when M ≤ N, else every whole frame. */
export function powerSpectrumFrameCount(sampleCount: number, fftSize: number): number {
  if (sampleCount <= fftSize) return 1;
  return Math.floor((sampleCount - fftSize) / powerSpectrumHop(fftSize)) + 1;
}

/**
 * Mean level in dB of the `count` largest magnitudes of `magnitudes` (reordered in place), found
 * by quickselect. The dB rule never decreases with the magnitude, so these are also the `count`
 * strongest levels; only they need a logarithm.
 */
function meanOfStrongestDecibels(magnitudes: Float64Array, count: number): number {
  let low = 0;
  let high = magnitudes.length - 1;
  // Afterwards magnitudes[0 … count) hold the `count` largest, in no particular order.
  const target = count - 1;
  while (low < high) {
    const pivot = magnitudes[(low + high) >> 1];
    let i = low;
    let j = high;
    while (i <= j) {
      while (magnitudes[i] > pivot) i += 1;
      while (magnitudes[j] < pivot) j -= 1;
      if (i <= j) {
        const swap = magnitudes[i];
        magnitudes[i] = magnitudes[j];
        magnitudes[j] = swap;
        i += 1;
        j -= 1;
      }
    }
    if (target <= j) high = j;
    else if (target >= i) low = i;
    else break;
  }
  return meanDecibels(magnitudes, count);
}

/** Smallest magnitude + epsilon the dB rule keeps: 10^(−160 ÷ 20). */
const FLOOR_MAGNITUDE = 10 ** (POWER_FLOOR_DB / 20);
/** A running product leaving this range is folded into the sum of logarithms. */
const PRODUCT_CEILING = 1e200;
const PRODUCT_FLOOR = 1e-200;

/**
 * Mean of powerDecibels over magnitudes[0 … count). A sum of logarithms is the logarithm of a
 * product, so the factors are multiplied and one logarithm is taken whenever the product nears
 * the limits of a double: one per few dozen values instead of one each, for the same mean to
 * within rounding. Every factor is at least the floor's, as each level is.
 */
export function meanDecibels(magnitudes: Float64Array, count: number): number {
  let logSum = 0;
  let product = 1;
  for (let k = 0; k < count; k += 1) {
    const value = magnitudes[k] + POWER_MAGNITUDE_EPSILON;
    // NaN fails the comparison and counts as the floor, as in powerDecibels.
    product *= value > FLOOR_MAGNITUDE ? value : FLOOR_MAGNITUDE;
    if (product > PRODUCT_CEILING || product < PRODUCT_FLOOR) {
      logSum += Math.log10(product);
      product = 1;
    }
  }
  return (20 * (logSum + Math.log10(product))) / count;
}

/**
 * The curve of bins 0 … N/2 − 1 for `samples` at `sampleRate` (frequencies k × rate ÷ N).
 * Throws when N is not a power of two; an empty block is one frame of zeros.
 */
export function computePowerSpectrum(
  samples: Float32Array,
  sampleRate: number,
  fftSize: number,
  windowKind: string,
  scratch = new PowerSpectrumScratch(),
): PowerSpectrumPoint[] {
  const slices = powerSpectrumSlices(samples, sampleRate, fftSize, windowKind, scratch);
  for (;;) {
    const slice = slices.next();
    if (slice.done === true) return slice.value;
  }
}

/**
 * The same computation cut into slices of a few milliseconds: it pauses after each batch of
 * frames and each batch of bins, so that its runner can hear of a newer request in between. The
 * work memory must not be lent to another computation before this one has finished or been
 * dropped.
 */
export function* powerSpectrumSlices(
  samples: Float32Array,
  sampleRate: number,
  fftSize: number,
  windowKind: string,
  scratch = new PowerSpectrumScratch(),
): Generator<void, PowerSpectrumPoint[]> {
  const fft = RealFft.ofSize(fftSize);
  const bins = fftSize >> 1;
  const window = makeWindow(windowKind, fftSize);
  const buffers = fft.createBuffers();
  const magnitudes = new Float64Array(bins);
  const levels = new Float64Array(bins);

  if (samples.length <= fftSize) {
    // The padding is windowed too: a short block sees only the window's first part.
    const padded = new Float32Array(fftSize);
    padded.set(samples);
    fft.loadWindowed(padded, 0, window, buffers);
    fft.magnitudes(buffers, magnitudes);
    for (let k = 0; k < bins; k += 1) levels[k] = powerDecibels(magnitudes[k]);
  } else {
    const hop = powerSpectrumHop(fftSize);
    const frames = powerSpectrumFrameCount(samples.length, fftSize);
    // Bin-major, so that each bin's magnitudes are one contiguous run for the selection below.
    // Every value is written before it is read.
    const byBin = scratch.take(frames * bins);
    // A batch of frames is transformed frame by frame into a small block, then copied into the
    // bin-major memory a run per bin: writing each magnitude straight to its bin's run touches a
    // far-apart page per value.
    const batch = new Float64Array(FRAME_BATCH * bins);
    const rows = Array.from({ length: FRAME_BATCH }, (_, j) =>
      batch.subarray(j * bins, (j + 1) * bins),
    );
    for (let first = 0; first < frames; first += FRAME_BATCH) {
      const batchFrames = Math.min(FRAME_BATCH, frames - first);
      for (let j = 0; j < batchFrames; j += 1) {
        fft.loadWindowed(samples, (first + j) * hop, window, buffers);
        fft.magnitudes(buffers, rows[j]);
      }
      for (let k = 0; k < bins; k += 1) {
        const run = k * frames + first;
        for (let j = 0; j < batchFrames; j += 1) {
          const magnitude = batch[j * bins + k];
          // A NaN sample reads as the floor (as in powerDecibels) and must not upset the ordering.
          byBin[run + j] = magnitude >= 0 ? magnitude : 0;
        }
      }
      if ((first / FRAME_BATCH) % BATCHES_PER_SLICE === BATCHES_PER_SLICE - 1) yield;
    }
    const strongest = Math.max(1, Math.ceil(frames * STRONGEST_FRACTION));
    for (let k = 0; k < bins; k += 1) {
      const run = byBin.subarray(k * frames, (k + 1) * frames);
      levels[k] = meanOfStrongestDecibels(run, strongest);
      if (k % BINS_PER_SLICE === BINS_PER_SLICE - 1) yield;
    }
  }

  const points: PowerSpectrumPoint[] = new Array(bins);
  for (let k = 0; k < bins; k += 1) {
    points[k] = { frequency: (k * sampleRate) / fftSize, decibels: levels[k] };
  }
  return points;
}
