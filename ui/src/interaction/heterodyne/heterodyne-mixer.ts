// The heterodyne detector's signal path: every document sample in real time (s × F samples per
// second) is multiplied by the reference cosine and passed through three one-pole low-pass
// stages; the output takes the filtered signal at its own positions by linear interpolation.
// Mixing and filtering before resampling keeps components far from the reference from folding
// into the audible band. It knows nothing of audio outputs or chunks.

export const HETERODYNE_CUTOFF_HZ = 6000;
export const HETERODYNE_FILTER_STAGES = 3;
export const HETERODYNE_GAIN = 1.8;

export interface HeterodyneTiming {
  /** The document's own sample rate s. */
  readonly documentRate: number;
  /** F: one second of real time covers F seconds of document time. */
  readonly interpretationFactor: number;
  /** The output's sample rate r. */
  readonly outputRate: number;
}

/** Document samples per second of real time: s × F. */
export function realTimeRate(timing: HeterodyneTiming): number {
  return timing.documentRate * timing.interpretationFactor;
}

/** Document samples advanced per output sample. */
export function heterodyneStep(timing: HeterodyneTiming): number {
  return realTimeRate(timing) / timing.outputRate;
}

/** The one-pole coefficient at the real-time rate, with the cutoff below both Nyquist limits. */
export function lowPassCoefficient(timing: HeterodyneTiming): number {
  const mixingRate = realTimeRate(timing);
  const cutoff = Math.max(
    1,
    Math.min(HETERODYNE_CUTOFF_HZ, 0.45 * timing.outputRate, 0.45 * mixingRate),
  );
  return 1 - Math.exp((-2 * Math.PI * cutoff) / mixingRate);
}

/** Answers a document sample, or undefined when it is not available yet. */
export type SampleLookup = (index: number) => number | undefined;

export class HeterodyneMixer {
  /** Hertz on the displayed (interpreted) frequency scale. */
  frequency: number;
  private readonly coefficient: number;
  private readonly mixingRate: number;
  private readonly stages = new Float64Array(HETERODYNE_FILTER_STAGES);
  private phase = 0;
  private nextMixed = 0;
  /** Filtered values at nextMixed − 2 and nextMixed − 1. */
  private before = 0;
  private after = 0;

  constructor(timing: HeterodyneTiming, frequency: number) {
    this.frequency = frequency;
    this.coefficient = lowPassCoefficient(timing);
    this.mixingRate = realTimeRate(timing);
  }

  /** Continues mixing from `position` after a jump (loop or seek); the filter keeps its state. */
  restartAt(position: number): void {
    this.nextMixed = Math.floor(position);
  }

  /** The output at a fractional document position, or undefined when a sample is missing. */
  valueAt(position: number, totalSamples: number, lookup: SampleLookup): number | undefined {
    const whole = Math.floor(position);
    const last = Math.min(whole + 1, totalSamples - 1);
    if (this.nextMixed > last + 1) this.restartAt(whole);
    while (this.nextMixed <= last) {
      const sample = lookup(this.nextMixed);
      if (sample === undefined) return undefined;
      this.before = this.after;
      this.after = this.filter(sample * Math.cos(this.phase));
      this.advancePhase();
      this.nextMixed++;
    }
    const value =
      last > whole ? this.before + (this.after - this.before) * (position - whole) : this.after;
    return Math.min(1, Math.max(-1, value * HETERODYNE_GAIN));
  }

  private filter(input: number): number {
    let value = input;
    for (let stage = 0; stage < this.stages.length; stage++) {
      this.stages[stage] += this.coefficient * (value - this.stages[stage]);
      value = this.stages[stage];
    }
    return value;
  }

  private advancePhase(): void {
    this.phase += (2 * Math.PI * this.frequency) / this.mixingRate;
    if (this.phase > 2 * Math.PI) this.phase -= 2 * Math.PI;
  }
}
