// The sample block: a stretch of a document's frames as one 32-bit float array per channel,
// which every range reader answers. It carries no file identity and no caching.

export interface SampleBlock {
  /** One array per channel, each `sampleCount` frames long. */
  readonly channels: readonly Float32Array[];
  /** Index of the first frame of the block in its source. */
  readonly startSample: number;
  readonly sampleCount: number;
  /** `sampleCount` divided by the source's sample rate, in seconds. */
  readonly duration: number;
}

/** Reads frames [startSample, startSample + sampleCount) of the WAV file at `path`. */
export type FileSampleReader = (
  path: string,
  startSample: number,
  sampleCount: number,
) => Promise<SampleBlock>;

/** Reads frames of the open document, wherever they are stored. */
export type DocumentRangeReader = (
  startSample: number,
  sampleCount: number,
) => Promise<SampleBlock>;
