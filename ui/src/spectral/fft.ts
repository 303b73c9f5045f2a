// Magnitude spectrum of a real frame: an N/2-point complex FFT (radix-4 with one radix-2 stage
// when needed) split into the N-point real spectrum, in double precision. Tables are built once
// per size and kept; the caller owns the work buffers, so a transform allocates nothing.

/** Work buffers of one transform size, owned by the caller and reused frame after frame. */
export interface FftBuffers {
  /** The windowed frame, N values. */
  frame: Float64Array<ArrayBuffer>;
  re: Float64Array<ArrayBuffer>;
  im: Float64Array<ArrayBuffer>;
}

function isPowerOfTwo(size: number): boolean {
  return Number.isInteger(size) && size >= 1 && (size & (size - 1)) === 0 && size <= 2 ** 30;
}

function bitReversal(count: number): Int32Array {
  const table = new Int32Array(count);
  let bits = 0;
  while (1 << bits < count) bits += 1;
  for (let j = 0; j < count; j += 1) {
    let reversed = 0;
    for (let b = 0; b < bits; b += 1) reversed |= ((j >> b) & 1) << (bits - 1 - b);
    table[j] = reversed;
  }
  return table;
}

/**
 * Transform of one size N (a power of two). `loadWindowed` fills the work buffers with one frame,
 * then `magnitudes` finishes the transform and writes √(re² + im²) ÷ N for bins 0 … N/2 − 1.
 */
export class RealFft {
  readonly size: number;
  private readonly half: number;
  private readonly reversal: Int32Array;
  /**
   * Radix-4 stages after the first (which runs while loading), from the smallest: quarter-block
   * length h and the twiddles W^e, W^2e, W^3e of each e < h.
   */
  private readonly stages: { quarter: number; twiddles: Float64Array }[] = [];
  private readonly leadingRadix2: boolean;
  /** cos and sin of 2πk/N, which turn the half-size complex spectrum into the real one. */
  private readonly splitCos: Float64Array;
  private readonly splitSin: Float64Array;

  private static readonly cache = new Map<number, RealFft>();

  /** The shared transform of this size; throws when the size is not a power of two. */
  static ofSize(size: number): RealFft {
    let fft = RealFft.cache.get(size);
    if (fft === undefined) {
      if (!isPowerOfTwo(size)) throw new Error(`The FFT size must be a power of two: ${size}.`);
      fft = new RealFft(size);
      RealFft.cache.set(size, fft);
    }
    return fft;
  }

  private constructor(size: number) {
    this.size = size;
    const half = size >> 1;
    this.half = half;
    this.reversal = bitReversal(half);
    let log2 = 0;
    while (1 << log2 < half) log2 += 1;
    this.leadingRadix2 = log2 % 2 === 1;
    for (let quarter = this.leadingRadix2 ? 2 : 4; quarter * 4 <= half; quarter *= 4) {
      const twiddles = new Float64Array(6 * quarter);
      const block = 4 * quarter;
      for (let e = 0; e < quarter; e += 1) {
        for (let m = 1; m <= 3; m += 1) {
          const angle = (-2 * Math.PI * m * e) / block;
          twiddles[6 * e + 2 * (m - 1)] = Math.cos(angle);
          twiddles[6 * e + 2 * (m - 1) + 1] = Math.sin(angle);
        }
      }
      this.stages.push({ quarter, twiddles });
    }
    this.splitCos = new Float64Array(half);
    this.splitSin = new Float64Array(half);
    for (let k = 0; k < half; k += 1) {
      this.splitCos[k] = Math.cos((2 * Math.PI * k) / size);
      this.splitSin[k] = Math.sin((2 * Math.PI * k) / size);
    }
  }

  createBuffers(): FftBuffers {
    return {
      frame: new Float64Array(this.size),
      re: new Float64Array(this.half),
      im: new Float64Array(this.half),
    };
  }

  /**
   * Loads samples[offset … offset + N) multiplied by the window, each product rounded to single
   * precision as if computed in a Float32Array, and runs the first butterfly stage on the way.
   */
  loadWindowed(
    samples: Float32Array,
    offset: number,
    window: Float32Array,
    buffers: FftBuffers,
  ): void {
    const { frame, re, im } = buffers;
    const size = this.size;
    const half = this.half;
    const reversal = this.reversal;
    // The samples are read in order (they are often not in cache yet); the scattered reads of
    // the bit-reversed order below then hit the small work buffer.
    for (let n = 0; n < size; n += 1) frame[n] = Math.fround(samples[offset + n] * window[n]);
    // Complex input z[q] = x[2q] + i·x[2q + 1]. In bit-reversed order, the slots i, i + 1,
    // i + 2, i + 3 (i a multiple of 4) hold z[q], z[q + M/2], z[q + M/4], z[q + 3M/4] with
    // q = reversal[i] and M = N/2, so the first butterflies can be formed as they are read.
    if (half === 1) {
      re[0] = frame[0];
      im[0] = frame[1];
    } else if (this.leadingRadix2) {
      for (let i = 0; i < half; i += 2) {
        const a = 2 * reversal[i];
        const b = a + half;
        const ar = frame[a];
        const ai = frame[a + 1];
        const br = frame[b];
        const bi = frame[b + 1];
        re[i] = ar + br;
        im[i] = ai + bi;
        re[i + 1] = ar - br;
        im[i + 1] = ai - bi;
      }
    } else {
      const quarter = half >> 1; // M/4 complex values are M/2 real samples apart
      for (let i = 0; i < half; i += 4) {
        const w0 = 2 * reversal[i];
        const w1 = w0 + half;
        const w2 = w0 + quarter;
        const w3 = w2 + half;
        const x0r = frame[w0];
        const x0i = frame[w0 + 1];
        const x1r = frame[w1];
        const x1i = frame[w1 + 1];
        const x2r = frame[w2];
        const x2i = frame[w2 + 1];
        const x3r = frame[w3];
        const x3i = frame[w3 + 1];
        const ar = x0r + x1r;
        const ai = x0i + x1i;
        const br = x0r - x1r;
        const bi = x0i - x1i;
        const cr = x2r + x3r;
        const ci = x2i + x3i;
        const dr = x2r - x3r;
        const di = x2i - x3i;
        re[i] = ar + cr;
        im[i] = ai + ci;
        re[i + 2] = ar - cr;
        im[i + 2] = ai - ci;
        re[i + 1] = br + di;
        im[i + 1] = bi - dr;
        re[i + 3] = br - di;
        im[i + 3] = bi + dr;
      }
    }
  }

  /** Transforms the loaded frame in place and writes N/2 magnitudes into `out`. */
  magnitudes(buffers: FftBuffers, out: Float32Array | Float64Array): void {
    const { re, im } = buffers;
    const half = this.half;
    if (half === 0) return;
    this.transform(re, im);

    const splitCos = this.splitCos;
    const splitSin = this.splitSin;
    // Twice the even and odd half-spectra are combined, hence the extra factor ½.
    const scale = 0.5 / this.size;
    // Bins k and M − k are built from the same two values Z[k] and Z[M − k]:
    // X[k] = E + W^k·O and X[M − k] = conj(E) − conj(W^k·O), with E = Z[k] + conj(Z[M − k])
    // and O = (Z[k] − conj(Z[M − k])) / i.
    out[0] = Math.abs(re[0] + im[0]) * 2 * scale;
    for (let k = 1, mirror = half - 1; k <= mirror; k += 1, mirror -= 1) {
      const zr = re[k];
      const zi = im[k];
      const ar = re[mirror];
      const ai = im[mirror];
      const evenRe = zr + ar;
      const evenIm = zi - ai;
      const oddRe = zi + ai;
      const oddIm = ar - zr;
      const c = splitCos[k];
      const s = splitSin[k];
      const rotatedRe = c * oddRe + s * oddIm;
      const rotatedIm = c * oddIm - s * oddRe;
      const xr = evenRe + rotatedRe;
      const xi = evenIm + rotatedIm;
      out[k] = Math.sqrt(xr * xr + xi * xi) * scale;
      const yr = evenRe - rotatedRe;
      const yi = rotatedIm - evenIm;
      out[mirror] = Math.sqrt(yr * yr + yi * yi) * scale;
    }
  }

  private transform(re: Float64Array, im: Float64Array): void {
    const half = this.half;
    // The first stage ran while loading.
    const stages = this.stages;
    for (let stageIndex = 0; stageIndex < stages.length; stageIndex += 1) {
      const { quarter, twiddles } = stages[stageIndex];
      const block = 4 * quarter;
      for (let e = 0; e < quarter; e += 1) {
        const t = 6 * e;
        const w1r = twiddles[t];
        const w1i = twiddles[t + 1];
        const w2r = twiddles[t + 2];
        const w2i = twiddles[t + 3];
        const w3r = twiddles[t + 4];
        const w3i = twiddles[t + 5];
        for (let i0 = e; i0 < half; i0 += block) {
          const i1 = i0 + quarter;
          const i2 = i1 + quarter;
          const i3 = i2 + quarter;
          const x1r = re[i1];
          const x1i = im[i1];
          const x2r = re[i2];
          const x2i = im[i2];
          const x3r = re[i3];
          const x3i = im[i3];
          // a = x0, b = W^2e·x1, c = W^e·x2, d = W^3e·x3 (the inputs arrive bit-reversed).
          const ar = re[i0];
          const ai = im[i0];
          const br = x1r * w2r - x1i * w2i;
          const bi = x1r * w2i + x1i * w2r;
          const cr = x2r * w1r - x2i * w1i;
          const ci = x2r * w1i + x2i * w1r;
          const dr = x3r * w3r - x3i * w3i;
          const di = x3r * w3i + x3i * w3r;
          const sumAbR = ar + br;
          const sumAbI = ai + bi;
          const difAbR = ar - br;
          const difAbI = ai - bi;
          const sumCdR = cr + dr;
          const sumCdI = ci + di;
          const difCdR = cr - dr;
          const difCdI = ci - di;
          re[i0] = sumAbR + sumCdR;
          im[i0] = sumAbI + sumCdI;
          re[i2] = sumAbR - sumCdR;
          im[i2] = sumAbI - sumCdI;
          // (a − b) ∓ i(c − d)
          re[i1] = difAbR + difCdI;
          im[i1] = difAbI - difCdR;
          re[i3] = difAbR - difCdI;
          im[i3] = difAbI + difCdR;
        }
      }
    }
  }
}

/**
 * Magnitudes √(re² + im²) ÷ N of bins 0 … N/2 − 1 of a windowed frame of N single-precision
 * values (N a power of two). Allocates its result; frame loops use `RealFft` directly.
 */
export function fftMagnitudes(frame: Float32Array): Float64Array<ArrayBuffer> {
  const fft = RealFft.ofSize(frame.length);
  const buffers = fft.createBuffers();
  fft.loadWindowed(frame, 0, new Float32Array(frame.length).fill(1), buffers);
  const magnitudes = new Float64Array(frame.length >> 1);
  fft.magnitudes(buffers, magnitudes);
  return magnitudes;
}
