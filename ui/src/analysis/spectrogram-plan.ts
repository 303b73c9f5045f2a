// Pure planning of spectrogram work: pool size, effective overlap, visible range, tiles and
// the tasks that fetch them, run with a bounded number of runners. Nothing here caches,
// publishes or talks to a worker; those are injected.
import type { SampleRangeReader } from "./spectrogram-types";
import type { SpectrogramResult } from "../spectral/spectrogram-frames";
import type { WindowKind } from "../spectral/window";

/** Overlap never exceeds this, whatever the zoom. */
export const MAX_EFFECTIVE_OVERLAP = 95;
/** Panel width assumed until the drawing area has been measured. */
export const DEFAULT_PANEL_WIDTH = 1000;

/** Half the logical processors, at least one worker; a missing count counts as one. */
export function spectrogramPoolSize(logicalProcessors: number | undefined): number {
  const count =
    logicalProcessors !== undefined && Number.isFinite(logicalProcessors) ? logicalProcessors : 1;
  const hardware = Math.max(1, Math.floor(count));
  return Math.max(1, Math.floor(hardware / 2));
}

export interface OverlapInputs {
  readonly sampleRate: number;
  readonly viewDuration: number;
  /** Width of the first spectrogram drawing area in device-independent pixels, null until measured. */
  readonly panelWidth: number | null;
  readonly fftSize: number;
  /** The user's overlap setting, in percent. */
  readonly overlap: number;
}

/**
 * The overlap that gives about one frame per pixel column of the view, never coarser than the
 * user's setting and capped at 95 %. Not rounded: tiles are keyed by it.
 */
export function computeEffectiveOverlap(inputs: OverlapInputs): number {
  const { sampleRate, viewDuration, fftSize, overlap } = inputs;
  if (sampleRate === 0 || viewDuration === 0) return overlap;
  const width = Math.max(1, inputs.panelWidth ?? DEFAULT_PANEL_WIDTH);
  const ideal = 100 * (1 - (viewDuration * sampleRate) / width / fftSize);
  return Math.max(overlap, Math.min(MAX_EFFECTIVE_OVERLAP, ideal));
}

/** Two seconds of the document, or one FFT length when that is longer. */
export function spectrogramTileLength(fftSize: number, sampleRate: number): number {
  // The floor of one sample keeps tile stepping finite for degenerate rates and sizes.
  return Math.max(1, fftSize, Math.floor(2 * sampleRate));
}

export interface VisibleRangeInputs {
  readonly viewStart: number;
  readonly viewDuration: number;
  readonly sampleRate: number;
  /** Length of the longest visible channel held in memory. */
  readonly loadedSamples: number;
  readonly audioWindowStartSample: number;
  readonly timelineLength: number | null;
  readonly metadataSampleCount: number | null;
  readonly sourceKey: string | null;
  readonly hasRangeReader: boolean;
}

export interface VisibleRange {
  readonly useProgressiveSpectrogram: boolean;
  readonly visibleStartSample: number;
  readonly visibleEndSample: number;
  readonly sourceTotalSamples: number;
  readonly loadedStartSample: number;
  readonly loadedEndSample: number;
}

/** Total length of the document: the timeline's, else the metadata's sample count. */
export function documentTotalSamples(
  timelineLength: number | null,
  metadataSampleCount: number | null,
): number {
  return timelineLength ?? metadataSampleCount ?? 0;
}

/**
 * Which samples the view needs. Progressive mode (the document is larger than what memory
 * holds and a reader exists) covers the whole document; otherwise only memory is analysed.
 */
export function resolveVisibleRange(inputs: VisibleRangeInputs): VisibleRange {
  const { viewStart, viewDuration, sampleRate, loadedSamples, audioWindowStartSample } = inputs;
  const first = Math.floor(viewStart * sampleRate);
  const last = Math.ceil((viewStart + viewDuration) * sampleRate);
  const total = documentTotalSamples(inputs.timelineLength, inputs.metadataSampleCount);
  const loadedEndSample = audioWindowStartSample + loadedSamples;
  const useProgressiveSpectrogram =
    inputs.sourceKey !== null &&
    inputs.hasRangeReader &&
    total > 0 &&
    loadedSamples > 0 &&
    loadedSamples < total;
  if (useProgressiveSpectrogram) {
    const visibleStartSample = clamp(first, 0, total);
    return {
      useProgressiveSpectrogram,
      visibleStartSample,
      visibleEndSample: Math.max(visibleStartSample, Math.min(total, last)),
      sourceTotalSamples: total,
      loadedStartSample: audioWindowStartSample,
      loadedEndSample,
    };
  }
  return {
    useProgressiveSpectrogram,
    visibleStartSample: Math.max(first, audioWindowStartSample),
    visibleEndSample: Math.min(last, loadedEndSample),
    sourceTotalSamples: loadedSamples,
    loadedStartSample: audioWindowStartSample,
    loadedEndSample,
  };
}

export interface TileSpan {
  readonly startSample: number;
  readonly endSample: number;
}

/**
 * Tiles aligned on multiples of the tile length, covering [start, end) with one tile of margin
 * on each side, within [0, total).
 */
export function planTiles(
  start: number,
  end: number,
  total: number,
  tileLength: number,
): TileSpan[] {
  const p = clamp(start, 0, total);
  const m = clamp(end, p, total);
  const first = Math.floor(p / tileLength);
  const last = Math.max(first, Math.ceil(m / tileLength) - 1);
  const from = Math.max(0, first - 1);
  const limit = Math.min(total, (last + 2) * tileLength);
  const tiles: TileSpan[] = [];
  for (let s = Math.min(total, from * tileLength); s < limit; s += tileLength) {
    tiles.push({ startSample: s, endSample: Math.min(total, s + tileLength) });
  }
  return tiles;
}

/** What `getSpectrogram` needs to find or compute one tile. */
export interface SpectrogramTileRequest {
  readonly audioVersion: number;
  /** Samples of one channel; `channelStartSample` is the absolute index of the first. */
  readonly channel: Float32Array;
  readonly channelStartSample: number;
  readonly startSample: number;
  readonly endSample: number;
  readonly fftSize: number;
  /** The channel's index in the document. */
  readonly lane: number;
  readonly overlap: number;
  readonly sourceKey?: string;
  readonly windowKind: WindowKind;
}

/**
 * The absolute samples a tile's frames are computed from: its span with one FFT length of margin
 * on each side, within what the request's channel holds. Equal extents give equal frames.
 */
export function tileSampleExtent(request: SpectrogramTileRequest): TileSpan {
  const { channelStartSample, fftSize } = request;
  const heldEnd = channelStartSample + request.channel.length;
  const startSample = Math.min(
    heldEnd,
    Math.max(channelStartSample, request.startSample - fftSize),
  );
  return {
    startSample,
    endSample: Math.max(startSample, Math.min(heldEnd, request.endSample + fftSize)),
  };
}

export interface TileTask {
  /** Position of the channel among the visible channels. */
  readonly lane: number;
  readonly tileStartSample: number;
  readonly tileEndSample: number;
  readonly task: () => Promise<void>;
}

export interface TileTaskInputs {
  readonly range: VisibleRange;
  /** Document indexes of the visible channels, in display order. */
  readonly visibleChannels: readonly number[];
  /** The samples held in memory, one array per document channel. */
  readonly channels: readonly Float32Array[];
  readonly audioWindowStartSample: number;
  readonly audioVersion: number;
  readonly sourceKey: string | null;
  readonly sampleRate: number;
  readonly fftSize: number;
  readonly overlap: number;
  readonly windowKind: WindowKind;
  readonly readRange: SampleRangeReader | null;
  readonly getSpectrogram: (request: SpectrogramTileRequest) => Promise<SpectrogramResult>;
  readonly onTileReady: (
    lanePosition: number,
    tileStartSample: number,
    tileEndSample: number,
    spectrogram: SpectrogramResult,
  ) => void;
}

/** One task per visible channel and planned tile. */
export function buildTileTasks(inputs: TileTaskInputs): TileTask[] {
  const { range, fftSize, audioWindowStartSample } = inputs;
  const tileLength = spectrogramTileLength(fftSize, inputs.sampleRate);
  const tasks: TileTask[] = [];
  inputs.visibleChannels.forEach((channelIndex, lanePosition) => {
    const spans = range.useProgressiveSpectrogram
      ? planTiles(
          range.visibleStartSample,
          range.visibleEndSample,
          range.sourceTotalSamples,
          tileLength,
        )
      : planTiles(
          range.visibleStartSample - audioWindowStartSample,
          range.visibleEndSample - audioWindowStartSample,
          inputs.channels[channelIndex]?.length ?? 0,
          tileLength,
        ).map((span) => ({
          startSample: span.startSample + audioWindowStartSample,
          endSample: span.endSample + audioWindowStartSample,
        }));
    for (const span of spans) {
      tasks.push({
        lane: lanePosition,
        tileStartSample: span.startSample,
        tileEndSample: span.endSample,
        task: () => runTileTask(inputs, channelIndex, lanePosition, span),
      });
    }
  });
  return tasks;
}

async function runTileTask(
  inputs: TileTaskInputs,
  channelIndex: number,
  lanePosition: number,
  span: TileSpan,
): Promise<void> {
  const { range, fftSize } = inputs;
  const common = {
    startSample: span.startSample,
    endSample: span.endSample,
    fftSize,
    lane: channelIndex,
    overlap: inputs.overlap,
    windowKind: inputs.windowKind,
  };
  let request: SpectrogramTileRequest;
  if (range.useProgressiveSpectrogram) {
    if (inputs.readRange === null || inputs.sourceKey === null) {
      throw new Error("No progressive audio source is available.");
    }
    const readStart = Math.max(0, span.startSample - fftSize);
    const readEnd = Math.min(range.sourceTotalSamples, span.endSample + fftSize);
    // Samples already held in memory are the document's own: a tile inside the memory window
    // (the preview, or the window around the view) needs no read. Frames and cache key are the
    // same either way.
    const held = inputs.channels[channelIndex];
    const heldStart = inputs.audioWindowStartSample;
    const inMemory =
      held !== undefined && readStart >= heldStart && readEnd <= heldStart + held.length;
    const block = inMemory
      ? { channels: inputs.channels, startSample: heldStart }
      : await inputs.readRange(inputs.sourceKey, readStart, readEnd - readStart);
    const channel = block.channels[channelIndex];
    if (channel === undefined) return;
    request = {
      ...common,
      channel,
      channelStartSample: block.startSample,
      sourceKey: `${inputs.sourceKey}:${channelIndex}:${range.sourceTotalSamples}`,
      audioVersion: 0,
    };
  } else {
    const channel = inputs.channels[channelIndex];
    if (channel === undefined) return;
    request = {
      ...common,
      channel,
      channelStartSample: inputs.audioWindowStartSample,
      // Samples a reader stands behind are its source's own: a file loaded whole keeps the tiles
      // computed from its first read or from range reads while the rest was on its way.
      ...(inputs.readRange !== null && inputs.sourceKey !== null
        ? {
            sourceKey: `${inputs.sourceKey}:${channelIndex}:${range.sourceTotalSamples}`,
            audioVersion: 0,
          }
        : { audioVersion: inputs.audioVersion }),
    };
  }
  const spectrogram = await inputs.getSpectrogram(request);
  inputs.onTileReady(lanePosition, span.startSample, span.endSample, spectrogram);
}

/**
 * Runs the tasks left to right (tile start, tile end, lane) with at most `limit` in progress.
 * Runners stop taking tasks once one has failed or `shouldContinue` turns false; tasks already
 * started run to their end. Rejects with the first failure.
 */
export async function runTasksWithLimit(
  tasks: readonly TileTask[],
  limit: number,
  shouldContinue: () => boolean = () => true,
): Promise<void> {
  const ordered = [...tasks].sort(
    (a, b) =>
      a.tileStartSample - b.tileStartSample || a.tileEndSample - b.tileEndSample || a.lane - b.lane,
  );
  let next = 0;
  let failed = false;
  const runner = async (): Promise<void> => {
    while (next < ordered.length && !failed && shouldContinue()) {
      const current = ordered[next++];
      try {
        await current.task();
      } catch (error) {
        failed = true;
        throw error;
      }
    }
  };
  const runnerCount = Math.min(Math.max(1, limit), ordered.length);
  await Promise.all(Array.from({ length: runnerCount }, runner));
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}
