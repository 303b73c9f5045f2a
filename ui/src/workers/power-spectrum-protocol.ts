// The power spectrum worker's answer to one request, as a function of the request (and of work
// memory the caller may lend): the curve, or the failure's message under the same id so the main window never waits for an answer that will
// not come. Posting messages and matching answers belong to the main window's client.

import {
  computePowerSpectrum,
  type PowerSpectrumScratch,
} from "../analysis/power-spectrum/power-spectrum-estimator";
import type {
  PowerSpectrumRequest,
  PowerSpectrumResponse,
} from "../analysis/power-spectrum/power-spectrum-types";

export function answerPowerSpectrumRequest(
  request: PowerSpectrumRequest,
  scratch?: PowerSpectrumScratch,
): PowerSpectrumResponse {
  try {
    const { samples, sampleRate, fftSize, windowKind } = request;
    return {
      id: request.id,
      values: computePowerSpectrum(samples, sampleRate, fftSize, windowKind, scratch),
    };
  } catch (error) {
    return { id: request.id, error: error instanceof Error ? error.message : String(error) };
  }
}
