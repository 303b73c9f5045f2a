// What the stream players read: the document as a channel count, a duration, a rate and a range
// reader, built from the document's metadata and edit timeline. It holds no samples itself and
// decides only whether the document needs streaming at all.

import type { AudioDocumentState } from "../../document/audio-document-store";
import { loadedFrameCount } from "../../document/audio-document-store";
import { readTimelineRange } from "../../document/edit-timeline";
import type { FileSampleReader } from "../../document/sample-block";

export interface SourceBlock {
  /** One array per channel, `sampleCount` frames each. */
  readonly channels: readonly Float32Array[];
  readonly startSample: number;
  readonly sampleCount: number;
}

export interface PlaybackSource {
  readonly channelCount: number;
  /** Frames per channel. */
  readonly totalSamples: number;
  /** Seconds on the document's own time scale. */
  readonly duration: number;
  readonly sampleRate: number;
  readSampleRange(startSample: number, sampleCount: number): Promise<SourceBlock>;
}

export interface PlaybackSourceInputs {
  readonly document: AudioDocumentState;
  readonly applyTimeExpansionToPlayback: boolean;
  readonly timeExpansionFactor: number;
  /** The effective rate R the document is played at. */
  readonly effectiveRate: number;
  /** Reads the file-backed stretches of the document's edit timeline. */
  readonly fileReader: FileSampleReader;
}

/**
 * The source exists only when the document needs its own rendering: time-expansion slowing is
 * active, the effective rate is not 1, or fewer frames are loaded than the file holds.
 * Otherwise the media player plays it. The web view's media element falls silent at slowed
 * rates once it stops keeping the pitch, so any other rate than 1 is rendered here.
 */
export function buildPlaybackSource(inputs: PlaybackSourceInputs): PlaybackSource | null {
  const { document } = inputs;
  const channelCount = document.wavMetadata?.channels ?? document.channels.length;
  const totalSamples =
    document.wavMetadata?.sampleCount ?? Math.round(document.duration * document.sampleRate);
  const { sampleRate, duration, timeline } = document;
  if (!timeline) return null;
  if (!(totalSamples > 0 && channelCount > 0 && sampleRate > 0 && duration > 0)) return null;
  const slowing =
    inputs.applyTimeExpansionToPlayback &&
    Number.isFinite(inputs.timeExpansionFactor) &&
    inputs.timeExpansionFactor > 1;
  const partlyLoaded = loadedFrameCount(document) < totalSamples;
  if (!slowing && !partlyLoaded && inputs.effectiveRate === 1) return null;
  return {
    channelCount,
    totalSamples,
    duration,
    sampleRate,
    readSampleRange: (start, count) => readTimelineRange(timeline, start, count, inputs.fileReader),
  };
}

/** The rate the players run at: the user's rate, slowed by the factor when that option is on. */
export function effectivePlaybackRate(
  playbackRate: number,
  applyTimeExpansionToPlayback: boolean,
  timeExpansionFactor: number,
): number {
  if (!applyTimeExpansionToPlayback) return playbackRate;
  const factor =
    Number.isFinite(timeExpansionFactor) && timeExpansionFactor > 0 ? timeExpansionFactor : 1;
  return playbackRate / factor;
}

export const PLAYBACK_RATES = [0.1, 0.25, 0.5, 1, 2, 4, 10] as const;

/** "1/10" for a tenth, "2" for double speed. */
export function playbackRateLabel(rate: number): string {
  return rate < 1 ? `1/${Math.round(1 / rate)}` : String(rate);
}
