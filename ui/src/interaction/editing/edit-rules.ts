// Where an edit acts: the selection as a range of samples, whether it touches one channel of a
// stereo document or all of them, and where a paste lands. Pure arithmetic on plain values; the
// timeline itself is changed elsewhere.

import type { TemporalSelection } from "../cursors/cursor-state";

export interface SampleRange {
  readonly start: number;
  readonly end: number;
}

/** The samples a selection covers, or null when it covers none. */
export function selectionSampleRange(
  selection: Pick<TemporalSelection, "start" | "end"> | null,
  sampleRate: number,
  length: number,
): SampleRange | null {
  if (selection === null || !(sampleRate > 0)) return null;
  const start = Math.max(0, Math.floor(selection.start * sampleRate));
  const end = Math.min(length, Math.ceil(selection.end * sampleRate));
  return end > start ? { start, end } : null;
}

/**
 * The channel a selection made on one panel stands for, or null for every channel. A channel
 * outside the document counts as none.
 */
export function selectedChannel(
  selection: Pick<TemporalSelection, "channel"> | null,
  channelCount: number,
): number | null {
  const channel = selection?.channel ?? null;
  return channel !== null && channel >= 0 && channel < channelCount ? channel : null;
}

/**
 * Whether delete and cut zero one channel instead of removing time, and whether a one-channel
 * clip overwrites instead of inserting: only a selection made on one panel of a document with
 * two or more channels does.
 */
export function actsOnOneChannel(channel: number | null, channelCount: number): channel is number {
  return channel !== null && channelCount >= 2;
}

/** What a copy takes: the selection's channel when it has one, else every channel. */
export function clipboardChannels(
  block: readonly Float32Array[],
  channel: number | null,
): Float32Array[] {
  if (channel !== null && block[channel] !== undefined) return [block[channel]];
  return [...block];
}

/**
 * The sample a paste lands on: the selection marker, else the selection's start, else the
 * document's end.
 */
export function pastePosition(
  marker: number | null,
  selection: Pick<TemporalSelection, "start"> | null,
  sampleRate: number,
  length: number,
): number {
  const time = marker ?? selection?.start ?? null;
  if (time === null || !(sampleRate > 0)) return length;
  const sample = Math.floor(time * sampleRate);
  return Number.isNaN(sample) ? length : Math.max(0, Math.min(length, sample));
}
