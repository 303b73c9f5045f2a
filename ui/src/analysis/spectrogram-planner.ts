// Plans the spectrogram of the visible channels, fetches tiles through the shared tile cache
// and the worker pool, and publishes lanes as tiles arrive. It neither computes frames nor
// draws; stale plans are recognised by a generation counter and their results dropped.
import type { SpectrogramDispatcher } from "./spectrogram-worker-pool";
import {
  buildTileTasks,
  computeEffectiveOverlap,
  documentTotalSamples,
  resolveVisibleRange,
  runTasksWithLimit,
  tileSampleExtent,
  type SpectrogramTileRequest,
} from "./spectrogram-plan";
import {
  SpectrogramTileCache,
  spectrogramTileCache,
  spectrogramTileCacheKey,
} from "./spectrogram-tile-cache";
import type {
  SampleRangeReader,
  SpectrogramLane,
  SpectrogramStatus,
  SpectrogramTile,
} from "./spectrogram-types";
import type { SpectrogramResult } from "../spectral/spectrogram-frames";
import type { WindowKind } from "../spectral/window";

/**
 * Sends the part of `channel` that the tile's frames can reach (one FFT length on each side)
 * to the least busy worker, handing over a copy's memory.
 */
export function dispatchSpectrogramRequest(
  request: SpectrogramTileRequest,
  pool: SpectrogramDispatcher,
): Promise<SpectrogramResult> {
  const { channel, channelStartSample } = request;
  const extent = tileSampleExtent(request);
  const samples = channel.slice(
    extent.startSample - channelStartSample,
    extent.endSample - channelStartSample,
  );
  return pool.postRequest(
    {
      samples,
      segmentStartSample: extent.startSample,
      startSample: request.startSample,
      endSample: request.endSample,
      fftSize: request.fftSize,
      overlap: request.overlap,
      windowKind: request.windowKind,
    },
    [samples.buffer],
  );
}

/** The tile's frames from the cache, from a computation in flight, or from the pool. */
export function getSpectrogram(
  request: SpectrogramTileRequest,
  cache: SpectrogramTileCache,
  pool: SpectrogramDispatcher,
): Promise<SpectrogramResult> {
  return cache.get(spectrogramTileCacheKey(request), () =>
    dispatchSpectrogramRequest(request, pool),
  );
}

/** Everything a plan depends on; a change of any of them calls for a new plan. */
export interface SpectrogramPlanInputs {
  readonly activeFilePath: string | null;
  /** Samples held in memory, one array per document channel. */
  readonly channels: readonly Float32Array[];
  readonly audioWindowStartSample: number;
  readonly audioVersion: number;
  readonly dirty: boolean;
  readonly sampleRate: number;
  readonly timelineId: string | null;
  readonly timelineLength: number | null;
  readonly metadataSampleCount: number | null;
  readonly readRange: SampleRangeReader | null;
  readonly viewStart: number;
  readonly viewDuration: number;
  readonly fftSize: number;
  readonly windowKind: WindowKind;
  readonly overlap: number;
  readonly showSpectrogram: boolean;
  /** Document indexes of the visible channels, in display order. */
  readonly visibleChannels: readonly number[];
  /** Width of the first spectrogram drawing area in device-independent pixels, null until measured. */
  readonly panelWidth: number | null;
}

export function spectrogramSourceKey(inputs: SpectrogramPlanInputs): string | null {
  return inputs.timelineId ?? inputs.activeFilePath;
}

export function spectrogramPlanKey(
  inputs: SpectrogramPlanInputs,
  effectiveOverlap: number,
): string {
  const channels = inputs.visibleChannels
    .map((index) => `${index}:${inputs.channels[index]?.length ?? 0}`)
    .join(",");
  return [
    inputs.activeFilePath ?? "memory",
    spectrogramSourceKey(inputs) ?? "source",
    inputs.audioVersion,
    inputs.audioWindowStartSample,
    inputs.fftSize,
    effectiveOverlap,
    inputs.dirty ? "dirty" : "clean",
    inputs.sampleRate,
    inputs.showSpectrogram ? "spectrogram" : "no-spectrogram",
    inputs.viewDuration,
    inputs.viewStart,
    channels,
    documentTotalSamples(inputs.timelineLength, inputs.metadataSampleCount),
    inputs.windowKind,
  ].join("|");
}

export interface SpectrogramStatusFlags {
  readonly hasFirstSpectrogramTile: boolean;
  readonly isSpectrogramPreparing: boolean;
}

/** A status recorded for another plan key than the current one reads as neither flag. */
export function spectrogramStatusFlags(
  status: SpectrogramStatus,
  currentKey: string,
): SpectrogramStatusFlags {
  const current = status.key === currentKey;
  return {
    hasFirstSpectrogramTile: current && status.firstTileReady,
    isSpectrogramPreparing: current && status.preparing,
  };
}

export interface SpectrogramPlannerSnapshot {
  readonly key: string;
  readonly spectrograms: readonly SpectrogramLane[];
  readonly status: SpectrogramStatus;
  readonly effectiveOverlap: number;
}

export interface SpectrogramPlannerOptions {
  readonly pool: SpectrogramDispatcher;
  readonly cache?: SpectrogramTileCache;
  readonly log?: (message: string, error: unknown) => void;
}

const IDLE: SpectrogramPlannerSnapshot = {
  key: "",
  spectrograms: [],
  status: { key: "", firstTileReady: false, preparing: false },
  effectiveOverlap: 0,
};

export class SpectrogramPlanner {
  private readonly pool: SpectrogramDispatcher;
  private readonly cache: SpectrogramTileCache;
  private readonly log: (message: string, error: unknown) => void;
  private readonly listeners = new Set<() => void>();
  private generation = 0;
  private snapshot = IDLE;

  constructor(options: SpectrogramPlannerOptions) {
    this.pool = options.pool;
    this.cache = options.cache ?? spectrogramTileCache;
    this.log = options.log ?? ((message, error) => console.error(message, error));
  }

  get spectrograms(): readonly SpectrogramLane[] {
    return this.snapshot.spectrograms;
  }

  get hasFirstSpectrogramTile(): boolean {
    return spectrogramStatusFlags(this.snapshot.status, this.snapshot.key).hasFirstSpectrogramTile;
  }

  get isSpectrogramPreparing(): boolean {
    return spectrogramStatusFlags(this.snapshot.status, this.snapshot.key).isSpectrogramPreparing;
  }

  get effectiveOverlap(): number {
    return this.snapshot.effectiveOverlap;
  }

  /** The published state; a new object after every change. */
  getSnapshot(): SpectrogramPlannerSnapshot {
    return this.snapshot;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Drops every later result of the current plan; its tasks in flight still fill the cache. */
  cancel(): void {
    this.generation += 1;
  }

  /**
   * Starts a plan for `inputs`, superseding the previous one. Resolves when this plan's tasks
   * are done or it has stopped; failures are logged and published, never thrown.
   */
  async plan(inputs: SpectrogramPlanInputs): Promise<void> {
    const generation = ++this.generation;
    let failed = false;
    const isLive = () => generation === this.generation && !failed;

    const effectiveOverlap = computeEffectiveOverlap(inputs);
    const key = spectrogramPlanKey(inputs, effectiveOverlap);
    const { viewStart, viewDuration, visibleChannels } = inputs;
    const publish = (
      spectrograms: readonly SpectrogramLane[],
      firstTileReady: boolean,
      preparing: boolean,
    ) => {
      this.snapshot = {
        key,
        spectrograms,
        status: { key, firstTileReady, preparing },
        effectiveOverlap,
      };
      for (const listener of this.listeners) listener();
    };

    if (
      !inputs.showSpectrogram ||
      visibleChannels.length === 0 ||
      inputs.sampleRate === 0 ||
      viewDuration === 0
    ) {
      publish([], false, false);
      return;
    }

    const sourceKey = spectrogramSourceKey(inputs);
    const range = resolveVisibleRange({
      viewStart,
      viewDuration,
      sampleRate: inputs.sampleRate,
      loadedSamples: Math.max(0, ...visibleChannels.map((i) => inputs.channels[i]?.length ?? 0)),
      audioWindowStartSample: inputs.audioWindowStartSample,
      timelineLength: inputs.timelineLength,
      metadataSampleCount: inputs.metadataSampleCount,
      sourceKey,
      hasRangeReader: inputs.readRange !== null,
    });
    let lanes: readonly SpectrogramLane[] = visibleChannels.map(() => ({
      tiles: [],
      viewStart,
      viewDuration,
    }));
    if (range.visibleEndSample <= range.visibleStartSample) {
      publish(lanes, false, false);
      return;
    }
    publish(lanes, false, true);

    const onTileReady = (
      lanePosition: number,
      startSample: number,
      endSample: number,
      spectrogram: SpectrogramResult,
    ) => {
      if (!isLive()) return;
      const tiles: SpectrogramTile[] = lanes[lanePosition].tiles.filter(
        (tile) => tile.startSample !== startSample || tile.endSample !== endSample,
      );
      tiles.push({ startSample, endSample, spectrogram });
      tiles.sort((a, b) => a.startSample - b.startSample);
      lanes = lanes.map((lane, position) =>
        position === lanePosition ? { tiles, viewStart, viewDuration } : lane,
      );
      publish(lanes, true, false);
    };

    const tasks = buildTileTasks({
      range,
      visibleChannels,
      channels: inputs.channels,
      audioWindowStartSample: inputs.audioWindowStartSample,
      audioVersion: inputs.audioVersion,
      sourceKey,
      sampleRate: inputs.sampleRate,
      fftSize: inputs.fftSize,
      overlap: effectiveOverlap,
      windowKind: inputs.windowKind,
      readRange: inputs.readRange,
      getSpectrogram: (request) => getSpectrogram(request, this.cache, this.pool),
      onTileReady,
    });
    try {
      await runTasksWithLimit(tasks, this.pool.size, isLive);
    } catch (error) {
      if (!isLive()) return;
      failed = true;
      this.log("Unable to compute the spectrogram.", error);
      publish([], false, false);
      return;
    }
    if (isLive()) publish(lanes, this.snapshot.status.firstTileReady, false);
  }
}
