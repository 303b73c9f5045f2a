// The spectrogram frame computation written out step by step, for timing and comparison only:
// fresh double arrays per frame, a bit-reversal pass, and twiddles computed for every butterfly.

import { makeWindow } from "../../ui/src/spectral/window";

function literalMagnitudes(real: Float64Array, imag: Float64Array): Float64Array {
  const n = real.length;
  let bits = 0;
  while (1 << bits < n) bits += 1;
  for (let j = 0; j < n; j += 1) {
    let reversed = 0;
    for (let b = 0; b < bits; b += 1) reversed |= ((j >> b) & 1) << (bits - 1 - b);
    if (reversed > j) {
      [real[j], real[reversed]] = [real[reversed], real[j]];
      [imag[j], imag[reversed]] = [imag[reversed], imag[j]];
    }
  }
  for (let size = 2; size <= n; size *= 2) {
    const half = size / 2;
    for (let block = 0; block < n; block += size) {
      for (let e = 0; e < half; e += 1) {
        const wr = Math.cos((-2 * Math.PI * e) / size);
        const wi = Math.sin((-2 * Math.PI * e) / size);
        const top = block + e;
        const bottom = top + half;
        const tr = wr * real[bottom] - wi * imag[bottom];
        const ti = wr * imag[bottom] + wi * real[bottom];
        real[bottom] = real[top] - tr;
        imag[bottom] = imag[top] - ti;
        real[top] += tr;
        imag[top] += ti;
      }
    }
  }
  const magnitudes = new Float64Array(n / 2);
  for (let k = 0; k < n / 2; k += 1) {
    magnitudes[k] = Math.sqrt(real[k] * real[k] + imag[k] * imag[k]) / n;
  }
  return magnitudes;
}

/** Levels of every frame start, hop, 2 × hop, … of `samples`, as one array of frames × N/2. */
export function literalFrames(
  samples: Float32Array,
  fftSize: number,
  hop: number,
  windowKind: string,
): Float32Array {
  const window = makeWindow(windowKind, fftSize);
  const count = samples.length >= fftSize ? Math.floor((samples.length - fftSize) / hop) + 1 : 0;
  const bins = fftSize / 2;
  const levels = new Float32Array(count * bins);
  for (let i = 0; i < count; i += 1) {
    const windowed = new Float32Array(fftSize);
    for (let n = 0; n < fftSize; n += 1) windowed[n] = samples[i * hop + n] * window[n];
    const real = Float64Array.from(windowed);
    const imag = new Float64Array(fftSize);
    const magnitudes = literalMagnitudes(real, imag);
    for (let k = 0; k < bins; k += 1) {
      levels[i * bins + k] = Math.max(-120, 20 * Math.log10(magnitudes[k] + 1e-8));
    }
  }
  return levels;
}
