// Messages between the main window and a spectrogram worker, and the worker's answer to one
// request as a pure function. Posting messages and choosing a worker belong to the planner.

import type { WindowKind } from "../spectral/window";
import {
  computeSpectrogramFrames,
  type SpectrogramFramesInput,
  type SpectrogramResult,
} from "../spectral/spectrogram-frames";

export interface SpectrogramRequest extends Omit<SpectrogramFramesInput, "windowKind"> {
  id: number;
  windowKind: WindowKind;
}

export interface SpectrogramResponse {
  id: number;
  spectrogram: SpectrogramResult;
}

export interface SpectrogramReply {
  response: SpectrogramResponse;
  /** Memory handed back with the response: every buffer holding a frame, each listed once. */
  transfer: ArrayBuffer[];
}

export function answerSpectrogramRequest(request: SpectrogramRequest): SpectrogramReply {
  const spectrogram = computeSpectrogramFrames(request);
  // Frames usually share one buffer; a buffer listed twice would make posting fail.
  const buffers = new Set<ArrayBuffer>();
  let previous: ArrayBuffer | null = null;
  for (const frame of spectrogram.frames) {
    if (frame.buffer !== previous) {
      previous = frame.buffer;
      buffers.add(previous);
    }
  }
  return { response: { id: request.id, spectrogram }, transfer: [...buffers] };
}
