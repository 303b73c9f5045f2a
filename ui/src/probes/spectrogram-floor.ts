// The least work a first spectrogram picture needs, timed in the page for the benchmarks: one
// range read through the bridge and the first tile's frames computed in one spectrogram worker.
// Only benchmark builds (`vite build --mode bench`) contain it, and hand it to automation.

import type { WindowKind } from "../spectral/window";
import { startSpectrogramWorker } from "../workers/start-spectrogram-worker";
import { computeEffectiveOverlap, spectrogramTileLength } from "../analysis/spectrogram-plan";
import { dispatchSpectrogramRequest } from "../analysis/spectrogram-planner";
import { SpectrogramWorkerPool, spectrogramWorkerPort } from "../analysis/spectrogram-worker-pool";
import { coreDocumentCommands } from "../document/document-commands";
import { MAX_FRAMES_PER_READ } from "../document/edit-timeline";

export interface SpectrogramFloorInputs {
  readonly path: string;
  readonly sampleRate: number;
  /** The first view's duration and panel width, which decide the effective overlap. */
  readonly viewDuration: number;
  readonly panelWidth: number | null;
  readonly fftSize: number;
  readonly overlap: number;
  readonly windowKind: WindowKind;
}

export interface SpectrogramFloorTiming {
  readonly readMs: number;
  readonly computeMs: number;
  readonly totalMs: number;
  readonly readFrames: number;
  readonly tileSamples: number;
  readonly spectrumFrames: number;
  readonly effectiveOverlap: number;
}

/**
 * Reads frames [0, 2,000,000) of the file and computes the frames of its first tile. The worker
 * is started and loaded before the clock starts, as the page's own workers are by then.
 */
export async function measureSpectrogramFloor(
  inputs: SpectrogramFloorInputs,
): Promise<SpectrogramFloorTiming> {
  const worker = startSpectrogramWorker();
  try {
    const pool = new SpectrogramWorkerPool([spectrogramWorkerPort(worker)]);
    const { fftSize, windowKind } = inputs;
    const overlap = computeEffectiveOverlap(inputs);
    const tile = (channel: Float32Array, endSample: number) =>
      dispatchSpectrogramRequest(
        {
          audioVersion: 0,
          channel,
          channelStartSample: 0,
          startSample: 0,
          endSample,
          fftSize,
          lane: 0,
          overlap,
          windowKind,
        },
        pool,
      );
    await tile(new Float32Array(4 * fftSize), 2 * fftSize);

    const started = performance.now();
    const block = await coreDocumentCommands().readWavSampleRange(
      inputs.path,
      0,
      MAX_FRAMES_PER_READ,
    );
    const read = performance.now();
    const channel = block.channels[0] ?? new Float32Array(0);
    const tileSamples = Math.min(spectrogramTileLength(fftSize, inputs.sampleRate), channel.length);
    const result = await tile(channel, tileSamples);
    const done = performance.now();
    return {
      readMs: read - started,
      computeMs: done - read,
      totalMs: done - started,
      readFrames: block.sampleCount,
      tileSamples,
      spectrumFrames: result.frames.length,
      effectiveOverlap: overlap,
    };
  } finally {
    worker.terminate();
  }
}
