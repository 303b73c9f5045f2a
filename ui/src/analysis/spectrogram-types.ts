// Records shared by the spectrogram planner, its tile cache and the renderer, gathered with the
// worker's message types. Only shapes live here; the frame arithmetic and the worker do not.

import type { SampleBlock as DocumentSampleBlock } from "../document/sample-block";
import type { SpectrogramResult } from "../workers/spectrogram-protocol";

export type {
  SpectrogramRequest,
  SpectrogramResponse,
  SpectrogramResult,
} from "../workers/spectrogram-protocol";
export type { WindowKind } from "../spectral/window";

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
export type SampleBlock = Pick<DocumentSampleBlock, "channels" | "startSample" | "sampleCount">;

/** The cached range reader of the document: source key, first sample, sample count. */
export type SampleRangeReader = (
  sourceKey: string,
  startSample: number,
  sampleCount: number,
) => Promise<SampleBlock>;
