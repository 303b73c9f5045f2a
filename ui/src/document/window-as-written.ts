// The samples a document holds, as the file it has just been saved to holds them. Stretches whose
// stored bytes were copied unchanged read back as they were read before; only the rest goes
// through the encoder and back. Which stretches those are is the save's business, not this one's.

import { asWritten, type WavSampleFormat } from "./wav-codec";

/** Half-open frame positions [start, end) in the saved file. */
export interface FrameStretch {
  readonly start: number;
  readonly end: number;
}

/** The parts of [start, end) that none of the stretches covers, in order. */
function uncovered(start: number, end: number, covered: readonly FrameStretch[]): FrameStretch[] {
  const gaps: FrameStretch[] = [];
  let at = start;
  for (const stretch of [...covered].sort((a, b) => a.start - b.start)) {
    if (stretch.end <= at) continue;
    if (stretch.start >= end) break;
    if (stretch.start > at) gaps.push({ start: at, end: stretch.start });
    at = Math.max(at, stretch.end);
  }
  if (at < end) gaps.push({ start: at, end });
  return gaps;
}

/**
 * `channels` hold frames [startSample, startSample + length) of the document that was saved in
 * `format`; `asStored` are the saved file's stretches that hold those frames' bytes unchanged.
 * Answers the same arrays when every frame lies in such a stretch, new ones otherwise.
 */
export function windowAsWritten(
  channels: readonly Float32Array[],
  startSample: number,
  format: WavSampleFormat,
  asStored: readonly FrameStretch[],
): readonly Float32Array[] {
  const length = channels[0]?.length ?? 0;
  const gaps = uncovered(startSample, startSample + length, asStored);
  if (gaps.length === 0) return channels;
  const written = channels.map((samples) => samples.slice());
  for (const gap of gaps) {
    const from = gap.start - startSample;
    const to = gap.end - startSample;
    const encoded = asWritten(
      channels.map((samples) => samples.subarray(from, to)),
      format,
    );
    encoded.forEach((samples, c) => written[c].set(samples, from));
  }
  return written;
}
