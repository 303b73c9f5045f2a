// Geometry of the oscillogram: which samples each pixel column shows, the vertical scale, and
// the bars or connected points to draw, in canvas pixels. Stroking them is the drawing layer's job.

export type AmplitudeScale = "fixed" | "auto";
export type WaveformMode = "bars" | "line-points";

/** Full scale reaches this share of the height above and below the middle. */
export const WAVEFORM_HALF_SPAN = 0.46;
/** The automatic scale never magnifies beyond this full scale. */
export const MIN_AUTO_FULL_SCALE = 0.01;

export interface WaveformInputs {
  /** The channel's samples held in memory. */
  readonly samples: Float32Array;
  /** Document index of `samples[0]`. */
  readonly channelStartSample: number;
  readonly sampleRate: number;
  readonly viewStart: number;
  readonly viewDuration: number;
  /** Canvas size in pixels. */
  readonly width: number;
  readonly height: number;
  readonly amplitudeScale: AmplitudeScale;
  /** "Connect samples at high zoom". */
  readonly connectSamples: boolean;
}

export interface BarsGeometry {
  readonly mode: "bars";
  readonly fullScale: number;
  /** x, y of the maximum, y of the minimum, for each column that holds samples. */
  readonly bars: Float64Array;
}

export interface LinePointsGeometry {
  readonly mode: "line-points";
  readonly fullScale: number;
  /** Unbroken stretches of the polyline, each as x, y pairs; every point also gets a dot. */
  readonly runs: readonly Float64Array[];
}

export type WaveformGeometry = BarsGeometry | LinePointsGeometry;

/** Connected points only when asked for and at most two samples fall on a pixel. */
export function waveformMode(samplesPerPixel: number, connectSamples: boolean): WaveformMode {
  return connectSamples && samplesPerPixel <= 2 ? "line-points" : "bars";
}

/** Canvas y of amplitude `value`; values beyond the full scale are clipped to it. */
export function amplitudeY(value: number, fullScale: number, height: number): number {
  const clipped = Math.min(fullScale, Math.max(-fullScale, value));
  return height / 2 - (clipped / fullScale) * height * WAVEFORM_HALF_SPAN;
}

/**
 * The inputs with a copy of only the held samples the view reads, in a buffer of their own: the
 * same geometry from a fraction of the samples, to hand to another thread.
 */
export function withViewSamplesOnly(inputs: WaveformInputs): WaveformInputs & {
  readonly samples: Float32Array<ArrayBuffer>;
} {
  const { samples, channelStartSample } = inputs;
  const first = Math.floor(inputs.viewStart * inputs.sampleRate);
  const count = Math.max(1, Math.floor(inputs.viewDuration * inputs.sampleRate));
  const from = Math.max(first, channelStartSample);
  const to = Math.max(from, Math.min(first + count, channelStartSample + samples.length));
  return {
    ...inputs,
    samples: samples.slice(from - channelStartSample, to - channelStartSample),
    channelStartSample: from,
  };
}

export function computeWaveformGeometry(inputs: WaveformInputs): WaveformGeometry {
  const { samples, channelStartSample, width, height } = inputs;
  const first = Math.floor(inputs.viewStart * inputs.sampleRate);
  const count = Math.max(1, Math.floor(inputs.viewDuration * inputs.sampleRate));
  const heldEnd = channelStartSample + samples.length;
  const auto = inputs.amplitudeScale === "auto";

  if (waveformMode(count / Math.max(1, width), inputs.connectSamples) === "line-points") {
    let fullScale = 1;
    if (auto) {
      fullScale = MIN_AUTO_FULL_SCALE;
      const from = Math.max(first, channelStartSample);
      const to = Math.min(first + count, heldEnd);
      for (let i = from; i < to; i += 1) {
        fullScale = Math.max(fullScale, Math.abs(samples[i - channelStartSample]));
      }
    }
    const runs: Float64Array[] = [];
    let run: number[] = [];
    for (let x = 0; x < width; x += 1) {
      const index = first + Math.floor((x / width) * count);
      if (index < channelStartSample || index >= heldEnd) {
        if (run.length > 0) runs.push(Float64Array.from(run));
        run = [];
        continue;
      }
      run.push(x, amplitudeY(samples[index - channelStartSample], fullScale, height));
    }
    if (run.length > 0) runs.push(Float64Array.from(run));
    return { mode: "line-points", fullScale, runs };
  }

  // Column extremes first, so that the automatic scale can see all of them.
  const columns: number[] = [];
  let largest = MIN_AUTO_FULL_SCALE;
  for (let x = 0; x < width; x += 1) {
    const start = first + Math.floor((x / width) * count);
    const end = first + Math.floor(((x + 1) / width) * count);
    if (end <= channelStartSample || start >= heldEnd) continue;
    let min = 1;
    let max = -1;
    const to = Math.min(end, heldEnd) - channelStartSample;
    for (let i = Math.max(start, channelStartSample) - channelStartSample; i < to; i += 1) {
      const value = samples[i];
      if (value < min) min = value;
      if (value > max) max = value;
    }
    // A column without samples keeps min 1 above max −1 and draws nothing.
    if (min > max) continue;
    largest = Math.max(largest, Math.abs(min), Math.abs(max));
    columns.push(x, min, max);
  }
  const fullScale = auto ? largest : 1;
  const bars = new Float64Array(columns.length);
  for (let i = 0; i < columns.length; i += 3) {
    bars[i] = columns[i];
    bars[i + 1] = amplitudeY(columns[i + 2], fullScale, height);
    bars[i + 2] = amplitudeY(columns[i + 1], fullScale, height);
  }
  return { mode: "bars", fullScale, bars };
}
