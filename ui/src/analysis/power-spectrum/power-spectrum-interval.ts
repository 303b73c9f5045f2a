// Which samples the power spectrum analyses: the interval (the selection, or the stretch held in
// memory), its sample span, the samples themselves (one channel, or the mean of all) from memory
// or through the document's range reader, and the one-FFT-long selection made at a time.
// Computing the curve and publishing it are done elsewhere.

import type { DocumentRangeReader } from "../../document/sample-block";

/** A time interval in document seconds; `channel` null analyses the mean of every channel. */
export interface SpectrumInterval {
  readonly start: number;
  readonly end: number;
  readonly channel: number | null;
}

/** What the interval resolution reads from the open document. */
export interface SpectrumDocument {
  /** The frames held in memory, one array per channel. */
  readonly channels: readonly Float32Array[];
  /** Index of the first frame held in memory. */
  readonly audioWindowStartSample: number;
  readonly sampleRate: number;
  /** Seconds. */
  readonly duration: number;
  readonly readAudioRange: DocumentRangeReader;
}

export interface SampleSpan {
  readonly interval: SpectrumInterval;
  readonly startSample: number;
  readonly count: number;
}

function loadedFrames(document: SpectrumDocument): number {
  return document.channels[0]?.length ?? 0;
}

/**
 * The interval and its sample span, or null when there is nothing to analyse (no samples in
 * memory, or no positive sample rate). Without a selection the stretch in memory is analysed.
 */
export function resolveSampleSpan(
  document: SpectrumDocument,
  selection: SpectrumInterval | null,
): SampleSpan | null {
  const { sampleRate } = document;
  const frames = loadedFrames(document);
  if (frames === 0 || !(sampleRate > 0)) return null;
  const interval = selection ?? {
    start: document.audioWindowStartSample / sampleRate,
    end: Math.min(document.duration, (document.audioWindowStartSample + frames) / sampleRate),
    channel: null,
  };
  const startSample = Math.max(0, Math.floor(interval.start * sampleRate));
  const endSample = Math.max(startSample + 1, Math.ceil(interval.end * sampleRate));
  return { interval, startSample, count: endSample - startSample };
}

/** One channel's samples (zeros for a channel that does not exist), or the mean of all. */
export function analysedSamples(
  channels: readonly Float32Array[],
  channel: number | null,
  offset: number,
  count: number,
): Float32Array<ArrayBuffer> {
  const out = new Float32Array(count);
  if (channel !== null) {
    const source = channels[channel];
    if (source !== undefined) out.set(source.subarray(offset, offset + count));
    return out;
  }
  const channelCount = channels.length;
  if (channelCount === 0) return out;
  // One channel is its own mean; copying it spares a pass over the samples.
  if (channelCount === 1) {
    out.set(channels[0].subarray(offset, offset + count));
    return out;
  }
  // Summed in double precision, then rounded once.
  for (let i = 0; i < count; i += 1) {
    let sum = 0;
    for (let c = 0; c < channelCount; c += 1) sum += channels[c][offset + i];
    out[i] = sum / channelCount;
  }
  return out;
}

/** The samples of the span when memory holds the whole span, else null. */
export function spanSamplesInMemory(
  document: SpectrumDocument,
  span: SampleSpan,
): Float32Array<ArrayBuffer> | null {
  const { startSample, count, interval } = span;
  const offset = startSample - document.audioWindowStartSample;
  if (offset < 0 || offset + count > loadedFrames(document)) return null;
  return analysedSamples(document.channels, interval.channel, offset, count);
}

/**
 * The samples of the span read through the document, for a span memory does not hold whole
 * (`spanSamplesInMemory` answers the others at once). Null when the source cannot cover it.
 */
export async function readSpanSamples(
  document: SpectrumDocument,
  span: SampleSpan,
): Promise<Float32Array<ArrayBuffer> | null> {
  const { startSample, count, interval } = span;
  const block = await document.readAudioRange(startSample, count);
  if (block.startSample !== startSample || block.sampleCount < count) return null;
  return analysedSamples(block.channels, interval.channel, 0, count);
}

/**
 * A selection one FFT length long at time t on `channel`, pulled back so that it ends at the
 * document's end when t is near it.
 */
export function automaticSelection(
  time: number,
  channel: number | null,
  fftSize: number,
  sampleRate: number,
  duration: number,
): SpectrumInterval {
  const length = fftSize / sampleRate;
  const start = Math.min(Math.max(time, 0), Math.max(0, duration - length));
  return { start, end: Math.min(duration, start + length), channel };
}
