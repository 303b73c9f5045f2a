// Records shared by the spectrogram planner, its tile cache and the renderer. Only shapes live
// here; the worker's messages belong to the worker, and the frame arithmetic to spectral/.

import type { SpectrogramResult } from "../spectral/spectrogram-frames";

/** One tile of a lane: its own half-open span and the frames computed for it. */
export interface SpectrogramTile {
  readonly startSample: number;
  readonly endSample: number;
  readonly spectrogram: SpectrogramResult;
}

/** The published tiles of one visible channel, with the view they were planned for. */
export interface SpectrogramLane {
  readonly tiles: readonly SpectrogramTile[];
  readonly viewStart: number;
  readonly viewDuration: number;
}

export interface SpectrogramStatus {
  readonly key: string;
  readonly firstTileReady: boolean;
  readonly preparing: boolean;
}

/** A block of samples read from the document: one array per channel. */
export interface SampleBlock {
  readonly channels: readonly Float32Array[];
  readonly startSample: number;
  readonly sampleCount: number;
}

/** The cached range reader of the document: source key, first sample, sample count. */
export type SampleRangeReader = (
  sourceKey: string,
  startSample: number,
  sampleCount: number,
) => Promise<SampleBlock>;
