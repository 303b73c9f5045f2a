// Spectrogram levels: 20·log10(magnitude + 1e-8) floored at −120 dB, in single precision.
// A frame's worth at a time goes through a table-driven logarithm, several times faster than
// Math.log10 and within 1e-12 dB of it. The power spectrum's own floor is not handled here.

export const FLOOR_DB = -120;
export const MAGNITUDE_EPSILON = 1e-8;

/**
 * Level in dB of one magnitude. A magnitude that is not a number (from a NaN sample) reads as
 * the floor, so that one bad sample cannot leave holes in the picture.
 */
export function toDecibels(magnitude: number): number {
  const level = 20 * Math.log10(magnitude + MAGNITUDE_EPSILON);
  return Math.fround(level > FLOOR_DB ? level : FLOOR_DB);
}

// ln x = e·ln 2 + ln c + ln(1 + r), where 2^e is x's binary exponent, c the centre of the
// mantissa interval picked by its top TABLE_BITS bits and r = (mantissa − c) / c, so |r| < 2^−9
// and five terms of the series for ln(1 + r) leave an error below 1e-16.
const TABLE_BITS = 8;
const TABLE_SIZE = 1 << TABLE_BITS;
const MANTISSA_SHIFT = 20 - TABLE_BITS;
const CENTRES = new Float64Array(TABLE_SIZE);
const INVERSE_CENTRES = new Float64Array(TABLE_SIZE);
const LOG_CENTRES = new Float64Array(TABLE_SIZE);
for (let j = 0; j < TABLE_SIZE; j += 1) {
  const centre = 1 + (j + 0.5) / TABLE_SIZE;
  CENTRES[j] = centre;
  INVERSE_CENTRES[j] = 1 / centre;
  LOG_CENTRES[j] = Math.log(centre);
}
/** 2^(1023 − b) for every biased exponent b of a normal double: scales x into [1, 2). */
const UNSCALE = new Float64Array(2047);
for (let b = 1; b < 2047; b += 1) UNSCALE[b] = 2 ** (1023 - b);
const DB_PER_NEPER = 20 / Math.LN10;
/** Upper words of the smallest normal double and of infinity. */
const NORMAL_MIN_HIGH = 0x00100000;
const INFINITY_HIGH = 0x7ff00000;
const HIGH_WORD = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1 ? 1 : 0;

/** Converts frames of magnitudes to levels; holds its own work buffer for one frame length. */
export class DecibelConverter {
  private readonly work: Float64Array;
  private readonly workWords: Int32Array;

  constructor(bins: number) {
    this.work = new Float64Array(bins);
    this.workWords = new Int32Array(this.work.buffer);
  }

  /** Writes the level of magnitudes[k] to out[offset + k] for every bin k, as `toDecibels`. */
  convert(magnitudes: Float64Array, out: Float32Array, offset: number): void {
    const work = this.work;
    const words = this.workWords;
    const bins = work.length;
    for (let k = 0; k < bins; k += 1) work[k] = magnitudes[k] + MAGNITUDE_EPSILON;
    for (let k = 0; k < bins; k += 1) {
      const x = work[k];
      const high = words[2 * k + HIGH_WORD];
      let level: number;
      if (high >= NORMAL_MIN_HIGH && high < INFINITY_HIGH) {
        const biased = high >>> 20;
        const j = (high >>> MANTISSA_SHIFT) & (TABLE_SIZE - 1);
        const r = (x * UNSCALE[biased] - CENTRES[j]) * INVERSE_CENTRES[j];
        const series = r * (1 + r * (-1 / 2 + r * (1 / 3 + r * (-1 / 4 + r * (1 / 5)))));
        level = DB_PER_NEPER * ((biased - 1023) * Math.LN2 + LOG_CENTRES[j] + series);
      } else {
        // NaN, infinity and (impossible here) zero, negative or subnormal values.
        level = 20 * Math.log10(x);
      }
      out[offset + k] = level > FLOOR_DB ? level : FLOOR_DB;
    }
  }
}
