// The document's content as an ordered list of file segments and in-memory buffer segments,
// with the pure functions that edits build on and the reader that assembles any range of it.
// Timelines and segments are values: nothing here changes one in place. What each edit means
// for the user (selection, history, clipboard) is not decided here.

import type { FileSampleReader, SampleBlock } from "./sample-block";

/** The core refuses larger reads, so file stretches are fetched in pieces of at most this. */
export const MAX_FRAMES_PER_READ = 2_000_000;

export interface FileSegment {
  readonly kind: "file";
  readonly id: string;
  readonly path: string;
  /** First frame of the stretch in the file. */
  readonly startSample: number;
  readonly length: number;
  readonly channelCount: number;
}

export interface BufferSegment {
  readonly kind: "buffer";
  readonly id: string;
  /** `channelCount` arrays, each `length` long; never written after the segment is made. */
  readonly channels: readonly Float32Array[];
  readonly length: number;
  readonly channelCount: number;
}

export type TimelineSegment = FileSegment | BufferSegment;

export interface EditTimeline {
  readonly id: string;
  /** The document's own (declared) sample rate. */
  readonly sampleRate: number;
  readonly channelCount: number;
  /** Frames per channel: always the sum of the segments' lengths. */
  readonly length: number;
  /** In playing order, never overlapping. */
  readonly segments: readonly TimelineSegment[];
}

/** A half-open frame range as handed in by callers; ends may be fractional or reversed. */
export interface TimelineRange {
  readonly start: number;
  readonly end: number;
}

export interface TimelineBlock extends SampleBlock {
  /** The timeline's length. */
  readonly totalSamples: number;
  readonly sampleRate: number;
  /** True when the block covers the whole timeline. */
  readonly complete: boolean;
}

/** The fields of the WAV metadata that a file timeline needs. */
export interface TimelineSourceMetadata {
  readonly sampleRate: number;
  readonly channels: number;
  readonly sampleCount: number;
}

/** Channel samples to build a buffer segment from; a plain list of numbers is accepted. */
export type ChannelSamples = ArrayLike<number>;

// Ids only need to be unique for the life of the application; consumers use them as cache keys.
let timelineCounter = 0;
let segmentCounter = 0;

function nextTimelineId(): string {
  timelineCounter += 1;
  return `timeline-${timelineCounter}`;
}

function nextSegmentId(): string {
  segmentCounter += 1;
  return `segment-${segmentCounter}`;
}

/** Truncates towards zero and clamps to [0, max]; anything that is not a number becomes 0. */
function clampIndex(value: number, max: number): number {
  const truncated = Math.trunc(value);
  if (Number.isNaN(truncated)) return 0;
  return Math.max(0, Math.min(max, truncated));
}

function makeTimeline(
  sampleRate: number,
  channelCount: number,
  segments: readonly TimelineSegment[],
): EditTimeline {
  const length = segments.reduce((sum, segment) => sum + segment.length, 0);
  return { id: nextTimelineId(), sampleRate, channelCount, length, segments };
}

/** Clamps both ends to [0, length] as whole frames and orders them. */
export function normalizeTimelineRange(
  timeline: EditTimeline,
  range: TimelineRange,
): { start: number; end: number } {
  const a = clampIndex(range.start, timeline.length);
  const b = clampIndex(range.end, timeline.length);
  return { start: Math.min(a, b), end: Math.max(a, b) };
}

function copyInto(target: Float32Array, source: ChannelSamples, count: number): void {
  const n = Math.min(count, source.length);
  if (source instanceof Float32Array) {
    target.set(source.subarray(0, n));
    return;
  }
  for (let i = 0; i < n; i += 1) target[i] = source[i];
}

/**
 * Builds a buffer segment of `channelCount` channels and `length` frames (the first array's
 * length unless given). A missing channel repeats channel 0; short arrays are padded with zeros
 * and long ones cut. The samples are always copied, so later changes to the arrays handed in
 * cannot reach the segment.
 */
export function createBufferSegment(
  channels: readonly ChannelSamples[],
  channelCount: number,
  length: number = channels[0]?.length ?? 0,
): BufferSegment | null {
  const n = clampIndex(length, Number.MAX_SAFE_INTEGER);
  if (n <= 0) return null;
  const count = clampIndex(channelCount, Number.MAX_SAFE_INTEGER);
  const copies: Float32Array[] = [];
  for (let i = 0; i < count; i += 1) {
    const copy = new Float32Array(n);
    const source = channels[i] ?? channels[0];
    if (source !== undefined) copyInto(copy, source, n);
    copies.push(copy);
  }
  return { kind: "buffer", id: nextSegmentId(), channels: copies, length: n, channelCount: count };
}

/** The stretch [offset, offset + count) of a segment as a new segment, or null when empty. */
export function sliceSegment(
  segment: TimelineSegment,
  offset: number,
  count: number,
): TimelineSegment | null {
  const from = clampIndex(offset, segment.length);
  const n = clampIndex(count, segment.length - from);
  if (n <= 0) return null;
  if (segment.kind === "file") {
    return { ...segment, id: nextSegmentId(), startSample: segment.startSample + from, length: n };
  }
  return {
    kind: "buffer",
    id: nextSegmentId(),
    channels: segment.channels.map((channel) => channel.slice(from, from + n)),
    length: n,
    channelCount: segment.channelCount,
  };
}

export function createFileTimeline(path: string, metadata: TimelineSourceMetadata): EditTimeline {
  const frames = metadata.sampleCount > 0 ? Math.floor(metadata.sampleCount) : 0;
  const segments: TimelineSegment[] =
    Number.isFinite(frames) && frames > 0
      ? [
          {
            kind: "file",
            id: nextSegmentId(),
            path,
            startSample: 0,
            length: frames,
            channelCount: metadata.channels,
          },
        ]
      : [];
  return makeTimeline(metadata.sampleRate, metadata.channels, segments);
}

export function createBufferTimeline(
  channels: readonly ChannelSamples[],
  sampleRate: number,
): EditTimeline {
  const channelCount = Math.max(1, channels.length);
  const segment = createBufferSegment(channels, channelCount);
  return makeTimeline(sampleRate, channelCount, segment === null ? [] : [segment]);
}

function pushSlice(
  out: TimelineSegment[],
  segment: TimelineSegment,
  offset: number,
  count: number,
): void {
  const slice = sliceSegment(segment, offset, count);
  if (slice !== null) out.push(slice);
}

/** Replaces the normalised range with `inserted`; an empty range is a pure insertion. */
export function spliceTimeline(
  timeline: EditTimeline,
  range: TimelineRange,
  inserted: readonly TimelineSegment[],
): EditTimeline {
  const { start: s, end: e } = normalizeTimelineRange(timeline, range);
  const out: TimelineSegment[] = [];
  let placed = false;
  let a = 0;
  for (const segment of timeline.segments) {
    const b = a + segment.length;
    if (b < s || a > e) {
      out.push(segment);
    } else if (s === e) {
      if (!placed) {
        // The insertion point lies in this segment or at its end.
        if (s > a) pushSlice(out, segment, 0, s - a);
        out.push(...inserted);
        placed = true;
        if (s < b) pushSlice(out, segment, s - a, b - s);
      } else {
        out.push(segment);
      }
    } else if (b <= s || a >= e) {
      out.push(segment);
    } else {
      if (s > a) pushSlice(out, segment, 0, s - a);
      if (!placed) {
        out.push(...inserted);
        placed = true;
      }
      if (e < b) pushSlice(out, segment, e - a, b - e);
    }
    a = b;
  }
  if (!placed) out.push(...inserted);
  return makeTimeline(timeline.sampleRate, timeline.channelCount, out);
}

export function deleteTimelineRange(timeline: EditTimeline, range: TimelineRange): EditTimeline {
  return spliceTimeline(timeline, range, []);
}

/** Inserts the channels as one buffer segment; the timeline itself when there is nothing to add. */
export function insertChannels(
  timeline: EditTimeline,
  position: number,
  channels: readonly ChannelSamples[],
): EditTimeline {
  const segment = createBufferSegment(channels, timeline.channelCount);
  if (segment === null) return timeline;
  const at = clampIndex(position, timeline.length);
  return spliceTimeline(timeline, { start: at, end: at }, [segment]);
}

/** Replaces the range with one buffer segment of exactly the range's length. */
export function replaceTimelineRange(
  timeline: EditTimeline,
  range: TimelineRange,
  channels: readonly ChannelSamples[],
): EditTimeline {
  const { start, end } = normalizeTimelineRange(timeline, range);
  const segment = createBufferSegment(channels, timeline.channelCount, end - start);
  return spliceTimeline(timeline, { start, end }, segment === null ? [] : [segment]);
}

function copyPiece(
  target: readonly Float32Array[],
  sources: readonly Float32Array[],
  sourceOffset: number,
  targetOffset: number,
  count: number,
): void {
  for (let i = 0; i < target.length; i += 1) {
    const source = sources[i] ?? sources[0];
    if (source === undefined) continue;
    const end = Math.min(source.length, sourceOffset + count);
    if (end > sourceOffset) target[i].set(source.subarray(sourceOffset, end), targetOffset);
  }
}

/**
 * Reads frames [start, start + count) of the timeline: file stretches through `reader`, one
 * call after the other in pieces of at most MAX_FRAMES_PER_READ, buffer stretches by copying.
 * A stretch with fewer channels than the timeline repeats its channel 0; frames a reader does
 * not deliver stay silent.
 */
export async function readTimelineRange(
  timeline: EditTimeline,
  start: number,
  count: number,
  reader: FileSampleReader,
): Promise<TimelineBlock> {
  const first = clampIndex(start, timeline.length);
  const n = clampIndex(count, timeline.length - first);
  const channels = Array.from(
    { length: Math.max(1, timeline.channelCount) },
    () => new Float32Array(n),
  );
  const block: TimelineBlock = {
    channels,
    startSample: first,
    sampleCount: n,
    duration: timeline.sampleRate > 0 ? n / timeline.sampleRate : 0,
    totalSamples: timeline.length,
    sampleRate: timeline.sampleRate,
    complete: n === timeline.length,
  };
  if (n === 0) return block;

  const last = first + n;
  let a = 0;
  for (const segment of timeline.segments) {
    const b = a + segment.length;
    const from = Math.max(a, first);
    const to = Math.min(b, last);
    if (from < to) {
      const segmentOffset = from - a;
      const blockOffset = from - first;
      const span = to - from;
      if (segment.kind === "file") {
        for (let done = 0; done < span; done += MAX_FRAMES_PER_READ) {
          const frames = Math.min(MAX_FRAMES_PER_READ, span - done);
          const piece = await reader(
            segment.path,
            segment.startSample + segmentOffset + done,
            frames,
          );
          copyPiece(channels, piece.channels, 0, blockOffset + done, frames);
        }
      } else {
        copyPiece(channels, segment.channels, segmentOffset, blockOffset, span);
      }
    }
    a = b;
  }
  return block;
}

async function transformTimelineRange(
  timeline: EditTimeline,
  range: TimelineRange,
  reader: FileSampleReader,
  channel: number | undefined,
  transform: (samples: Float32Array) => void,
): Promise<EditTimeline> {
  const { start, end } = normalizeTimelineRange(timeline, range);
  const block = await readTimelineRange(timeline, start, end - start, reader);
  block.channels.forEach((samples, index) => {
    if (channel === undefined || channel === index) transform(samples);
  });
  return replaceTimelineRange(timeline, { start, end }, block.channels);
}

/** Zeroes the range in one channel, or in every channel when none is given. */
export function silenceTimelineRange(
  timeline: EditTimeline,
  range: TimelineRange,
  reader: FileSampleReader,
  channel?: number,
): Promise<EditTimeline> {
  return transformTimelineRange(timeline, range, reader, channel, (samples) => samples.fill(0));
}

/** Multiplies the range by `gain` in one channel (or all), clamping to full scale. */
export function scaleTimelineRange(
  timeline: EditTimeline,
  range: TimelineRange,
  gain: number,
  reader: FileSampleReader,
  channel?: number,
): Promise<EditTimeline> {
  return transformTimelineRange(timeline, range, reader, channel, (samples) => {
    for (let i = 0; i < samples.length; i += 1) {
      samples[i] = Math.max(-1, Math.min(1, samples[i] * gain));
    }
  });
}

/**
 * Writes `samples` into one channel from `position`, keeping the other channels. The timeline
 * never grows: samples past its end are dropped. Returns the same timeline when nothing would
 * change (no samples, no such channel, position at the end).
 */
export async function overwriteTimelineChannel(
  timeline: EditTimeline,
  position: number,
  channel: number,
  samples: ChannelSamples,
  reader: FileSampleReader,
): Promise<EditTimeline> {
  if (samples.length === 0) return timeline;
  if (!Number.isInteger(channel) || channel < 0 || channel >= timeline.channelCount) {
    return timeline;
  }
  const at = clampIndex(position, timeline.length);
  const count = Math.min(samples.length, timeline.length - at);
  if (count <= 0) return timeline;
  const block = await readTimelineRange(timeline, at, count, reader);
  copyInto(block.channels[channel], samples, count);
  return replaceTimelineRange(timeline, { start: at, end: at + count }, block.channels);
}
