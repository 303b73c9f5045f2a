// Each edit as a function from the current timeline to the next one, built on the timeline's
// own operations: delete, paste, silence, volume and filter, with the channel rules applied.
// Which edit runs when, history and the clipboard's lifetime are the operations' business.

import {
  deleteTimelineRange,
  insertChannels,
  overwriteTimelineChannel,
  readTimelineRange,
  replaceTimelineRange,
  scaleTimelineRange,
  silenceTimelineRange,
  type EditTimeline,
} from "../../document/edit-timeline";
import type { FileSampleReader } from "../../document/sample-block";
import { designFilter, type FilterSettings } from "./audio-filter";
import { actsOnOneChannel, type SampleRange } from "./edit-rules";
import type { FilterRunner } from "./filter-runner";

/**
 * Delete (and the second half of cut): a selection on one panel of a multi-channel document
 * zeroes that channel and keeps the duration; otherwise the range leaves every channel.
 */
export function deleteEdit(
  timeline: EditTimeline,
  range: SampleRange,
  channel: number | null,
  reader: FileSampleReader,
): Promise<EditTimeline> {
  if (actsOnOneChannel(channel, timeline.channelCount)) {
    return silenceTimelineRange(timeline, range, reader, channel);
  }
  return Promise.resolve(deleteTimelineRange(timeline, range));
}

/**
 * Paste: a one-channel clip into one panel of a multi-channel document overwrites that channel
 * up to the document's end; anything else inserts the clip.
 */
export function pasteEdit(
  timeline: EditTimeline,
  position: number,
  clipboard: readonly Float32Array[],
  channel: number | null,
  reader: FileSampleReader,
): Promise<EditTimeline> {
  if (clipboard.length === 1 && actsOnOneChannel(channel, timeline.channelCount)) {
    return overwriteTimelineChannel(timeline, position, channel, clipboard[0], reader);
  }
  return Promise.resolve(insertChannels(timeline, position, clipboard));
}

export function silenceEdit(
  timeline: EditTimeline,
  range: SampleRange,
  channel: number | null,
  reader: FileSampleReader,
): Promise<EditTimeline> {
  return silenceTimelineRange(timeline, range, reader, channel ?? undefined);
}

/** Volume in percent as entered; the samples are clamped to full scale. */
export function volumeEdit(
  timeline: EditTimeline,
  range: SampleRange,
  percent: number,
  channel: number | null,
  reader: FileSampleReader,
): Promise<EditTimeline> {
  return scaleTimelineRange(timeline, range, percent / 100, reader, channel ?? undefined);
}

/**
 * The range read, each affected channel filtered from its first to its last sample of the range
 * from zero state, the range replaced; the other channels are kept as read.
 */
export async function filterEdit(
  timeline: EditTimeline,
  range: SampleRange,
  settings: FilterSettings,
  channel: number | null,
  reader: FileSampleReader,
  run: FilterRunner,
): Promise<EditTimeline> {
  const block = await readTimelineRange(timeline, range.start, range.end - range.start, reader);
  const affected = block.channels
    .map((_, index) => index)
    .filter((index) => channel === null || index === channel);
  const filtered = await run(
    designFilter(settings, timeline.sampleRate),
    affected.map((index) => block.channels[index] as Float32Array<ArrayBuffer>),
  );
  const channels = block.channels.map((samples, index) => {
    const at = affected.indexOf(index);
    return at < 0 ? samples : filtered[at];
  });
  return replaceTimelineRange(timeline, range, channels);
}
