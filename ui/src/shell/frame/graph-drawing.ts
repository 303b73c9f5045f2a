// Keeps the main window's graph canvases drawn: plans the spectrogram whenever the document, the
// view window or the spectrogram settings change, and paints spectrogram and oscillogram panels,
// at most once per animation frame. Which canvases exist and where is the graph stage's business.
import { GRAPH_BACKGROUND, WAVEFORM_THEMES, type GraphTheme } from "../../analysis/graph-theme";
import { drawSpectrogram } from "../../analysis/draw-spectrogram";
import { spectrogramImageSize } from "../../analysis/spectrogram-image";
import { visibleChannelEntries, type GraphSwitches } from "../../analysis/graph-layout";
import {
  drawWaveformLane,
  renderGraphForExport,
  type ExportGraphRequest,
  type ExportGraphSources,
} from "../../analysis/render-graph-for-export";
import { computeEffectiveOverlap, spectrogramPoolSize } from "../../analysis/spectrogram-plan";
import {
  SpectrogramPlanner,
  spectrogramPlanKey,
  type SpectrogramPlanInputs,
} from "../../analysis/spectrogram-planner";
import {
  SpectrogramWorkerPool,
  spectrogramWorkerPort,
  type SpectrogramDispatcher,
  type SpectrogramWorkerPort,
} from "../../analysis/spectrogram-worker-pool";
import type { SampleRangeReader } from "../../analysis/spectrogram-types";
import type { Viewport } from "../../analysis/viewport";
import type { AudioDocumentState } from "../../document/audio-document-store";
import type { AppliedSettings } from "../../settings/settings-types";
import type { MainWindowFrame } from "./main-window-frame";

/** What a plan is built from, gathered from the document, the frame and the settings. */
export interface PlanSources {
  readonly document: AudioDocumentState;
  readonly viewport: Viewport;
  readonly graphs: GraphSwitches;
  readonly settings: AppliedSettings;
  readonly readRange: SampleRangeReader | null;
  readonly panelWidth: number | null;
}

export function spectrogramPlanInputs(sources: PlanSources): SpectrogramPlanInputs {
  const { document, viewport, settings } = sources;
  return {
    activeFilePath: document.activeFile?.path ?? null,
    channels: document.channels,
    audioWindowStartSample: document.audioWindowStartSample,
    audioVersion: document.audioVersion,
    dirty: document.isDirty,
    sampleRate: document.sampleRate,
    timelineId: document.timeline?.id ?? null,
    timelineLength: document.timeline?.length ?? null,
    metadataSampleCount: document.wavMetadata?.sampleCount ?? null,
    // Without a timeline nothing lies outside the samples held in memory.
    readRange: document.timeline === null ? null : sources.readRange,
    viewStart: viewport.start,
    viewDuration: viewport.duration,
    fftSize: settings.fftSize,
    windowKind: settings.windowKind,
    overlap: settings.overlap,
    showSpectrogram: sources.graphs.showSpectrogram && document.activeFile !== null,
    visibleChannels: visibleChannelEntries(document.channels, settings).map(({ index }) => index),
    panelWidth: sources.panelWidth,
  };
}

/** The band drawn: an upper edge of 0 (or beyond Nyquist) stands for Nyquist. */
export function drawnFrequencyBand(
  viewport: Viewport,
  sampleRate: number,
): { frequencyMin: number; frequencyMax: number } {
  const nyquist = sampleRate / 2;
  const frequencyMax =
    viewport.frequencyMax <= 0 ? nyquist : Math.min(nyquist, viewport.frequencyMax);
  const frequencyMin = Math.max(0, Math.min(viewport.frequencyMin, frequencyMax));
  return { frequencyMin, frequencyMax };
}

/** User Timing names: each redraw's duration, and the moment a document's first tile shows. */
export const GRAPH_REDRAW_MEASURE = "veloran:graph-redraw";
export const FIRST_TILE_DRAWN_MARK = "veloran:first-tile-drawn";

/** Without lanes, a rate, a duration or a band there is no image, only the theme's background. */
export function hasSpectrogramToDraw(
  laneCount: number,
  inputs: Pick<SpectrogramPlanInputs, "showSpectrogram" | "sampleRate" | "viewDuration">,
  band: { frequencyMin: number; frequencyMax: number },
): boolean {
  return (
    inputs.showSpectrogram &&
    laneCount > 0 &&
    inputs.sampleRate > 0 &&
    inputs.viewDuration > 0 &&
    band.frequencyMax > band.frequencyMin
  );
}

/**
 * A new plan starts with empty lanes and its cached tiles follow within a frame: until one
 * arrives, a canvas keeps its picture of the same channel, at the same size, rather than
 * flashing blank. Under the loading mask, which waits for that tile, an empty picture would not
 * be seen at all, so none is drawn.
 */
export function keepsPreviousPicture(state: {
  preparing: boolean;
  laneTiles: number;
  previousSource: string | undefined;
  source: string;
  sizeUnchanged: boolean;
  waitingForFirstTile: boolean;
}): boolean {
  return (
    state.preparing &&
    state.laneTiles === 0 &&
    state.sizeUnchanged &&
    (state.previousSource === state.source || state.waitingForFirstTile)
  );
}

/**
 * Whether a drawing lifts the wait for the first tile: it showed a tile of the plan now current,
 * and, during a load, not of the plan from before it (the previous document is still drawn
 * until the new file's samples arrive).
 */
export function countsAsFirstTile(state: {
  drawnTile: boolean;
  planReady: boolean;
  publishedPlan: string;
  currentPlan: string;
  planBeforeLoad: string;
  loading: boolean;
  alreadyDrawn: boolean;
}): boolean {
  return (
    state.drawnTile &&
    state.planReady &&
    state.publishedPlan === state.currentPlan &&
    !(state.loading && state.currentPlan === state.planBeforeLoad) &&
    !state.alreadyDrawn
  );
}

/** Sizes the canvas to its area at the device pixel ratio, without the image cap, and clears it. */
function fillBackground(canvas: HTMLCanvasElement, color: string): void {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.floor(canvas.clientWidth * ratio));
  const height = Math.max(1, Math.floor(canvas.clientHeight * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const context = canvas.getContext("2d");
  if (context === null) return;
  context.fillStyle = color;
  context.fillRect(0, 0, width, height);
}

/** Animation-frame scheduling, injectable so the controller runs outside a page. */
export interface FrameScheduler {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

export interface GraphDrawingOptions {
  readonly frame: MainWindowFrame;
  readonly settings: {
    subscribe(listener: () => void): () => void;
    getSnapshot(): { readonly applied: AppliedSettings };
  };
  /** The element holding the panel canvases. */
  readonly container: HTMLElement;
  readonly theme: () => GraphTheme;
  readonly pool: SpectrogramDispatcher;
  readonly scheduler: FrameScheduler;
}

export class GraphDrawing {
  private readonly planner: SpectrogramPlanner;
  private readonly stops: (() => void)[] = [];
  private pending: number | null = null;
  private planKey = "";
  private sawLoading = false;
  private planBeforeLoad = "";
  private reader: { sampleRate: number; read: SampleRangeReader } | null = null;
  /** What each spectrogram canvas last showed: document, timeline, version and channel. */
  private readonly drawnSources = new WeakMap<HTMLCanvasElement, string>();
  /** The inputs of the last drawing with samples, which an export draws again. */
  private lastInputs: SpectrogramPlanInputs | null = null;

  constructor(private readonly options: GraphDrawingOptions) {
    this.planner = new SpectrogramPlanner({ pool: options.pool });
    const schedule = () => this.schedule();
    this.stops.push(
      options.frame.subscribe(schedule),
      options.frame.document.store.subscribe(schedule),
      options.settings.subscribe(schedule),
      this.planner.subscribe(schedule),
    );
    this.schedule();
  }

  /** Asks for one redraw at the next animation frame; further asks until then are merged. */
  schedule(): void {
    if (this.pending !== null) return;
    this.pending = this.options.scheduler.request(() => {
      this.pending = null;
      this.run();
    });
  }

  dispose(): void {
    for (const stop of this.stops.splice(0)) stop();
    if (this.pending !== null) this.options.scheduler.cancel(this.pending);
    this.pending = null;
    this.planner.cancel();
  }

  private rangeReader(sampleRate: number): SampleRangeReader {
    if (this.reader === null || this.reader.sampleRate !== sampleRate) {
      const cached = this.options.frame.document.createCachedRangeReader();
      this.reader = { sampleRate, read: (key, start, count) => cached.read(key, start, count) };
    }
    return this.reader.read;
  }

  private canvases(kind: "spectrogram" | "oscillogram"): HTMLCanvasElement[] {
    return Array.from(
      this.options.container.querySelectorAll<HTMLCanvasElement>(
        `canvas.panel-canvas[data-panel="${kind}"]`,
      ),
    );
  }

  private run(): void {
    const started = performance.now();
    this.redraw();
    // Timings for the benchmarks; a user's page keeps only the browser's bounded buffer of them.
    performance.measure(GRAPH_REDRAW_MEASURE, { start: started, end: performance.now() });
  }

  private redraw(): void {
    const { frame } = this.options;
    const document = frame.document.store.getSnapshot();
    const state = frame.getSnapshot();
    // The plan on screen when a load began belongs to the document being replaced.
    if (state.loading && !this.sawLoading) this.planBeforeLoad = this.planKey;
    this.sawLoading = state.loading;
    const settings = this.options.settings.getSnapshot().applied;
    const spectrogramCanvases = this.canvases("spectrogram");
    const firstWidth = spectrogramCanvases[0]?.clientWidth ?? 0;
    const inputs = spectrogramPlanInputs({
      document,
      viewport: state.viewport,
      graphs: state.graphs,
      settings,
      readRange: this.rangeReader(document.sampleRate),
      panelWidth: firstWidth > 0 ? firstWidth : null,
    });
    const key = spectrogramPlanKey(inputs, computeEffectiveOverlap(inputs));
    if (key !== this.planKey) {
      this.planKey = key;
      // Publishes its first (empty) lanes synchronously, so the drawing below is current.
      void this.planner.plan(inputs);
    }
    // A document without samples keeps its blank panel and its text.
    const hasSamples = document.activeFile !== null && (document.channels[0]?.length ?? 0) > 0;
    this.lastInputs = hasSamples ? inputs : null;
    if (!hasSamples) return;
    this.drawSpectrograms(spectrogramCanvases, inputs, state.viewport, settings);
    this.drawOscillograms(
      this.graphSources(inputs, state.viewport, settings),
      inputs.visibleChannels,
    );
  }

  private drawSpectrograms(
    canvases: readonly HTMLCanvasElement[],
    inputs: SpectrogramPlanInputs,
    viewport: Viewport,
    settings: AppliedSettings,
  ): void {
    const lanes = this.planner.spectrograms;
    const band = drawnFrequencyBand(viewport, inputs.sampleRate);
    if (!hasSpectrogramToDraw(lanes.length, inputs, band)) {
      for (const canvas of canvases) fillBackground(canvas, GRAPH_BACKGROUND[this.options.theme()]);
      return;
    }
    let drawn = false;
    const preparing = this.planner.isSpectrogramPreparing;
    const { waitingForFirstTile } = this.options.frame.getSnapshot();
    for (const canvas of canvases) {
      const position = inputs.visibleChannels.indexOf(Number(canvas.dataset.channel));
      const lane = position < 0 ? undefined : lanes[position];
      if (canvas.clientWidth === 0 || canvas.clientHeight === 0) continue;
      const source = `${inputs.activeFilePath ?? ""}|${inputs.timelineId ?? ""}|${inputs.audioVersion}|${canvas.dataset.channel ?? ""}`;
      const size = spectrogramImageSize(
        canvas.clientWidth,
        canvas.clientHeight,
        window.devicePixelRatio,
      );
      const keepsPicture = keepsPreviousPicture({
        preparing,
        laneTiles: lane?.tiles.length ?? 0,
        previousSource: this.drawnSources.get(canvas),
        source,
        sizeUnchanged: canvas.width === size.width && canvas.height === size.height,
        waitingForFirstTile,
      });
      if (keepsPicture) continue;
      this.drawnSources.set(canvas, source);
      drawSpectrogram(canvas, lane?.tiles ?? [], {
        displayWidth: canvas.clientWidth,
        displayHeight: canvas.clientHeight,
        devicePixelRatio: window.devicePixelRatio,
        viewStart: inputs.viewStart,
        viewDuration: inputs.viewDuration,
        sampleRate: inputs.sampleRate,
        ...band,
        threshold: settings.threshold,
        contrast: settings.spectrogramContrast,
        palette: settings.spectrogramPalette,
      });
      drawn ||= (lane?.tiles.length ?? 0) > 0;
    }
    const frameState = this.options.frame.getSnapshot();
    if (
      countsAsFirstTile({
        drawnTile: drawn,
        planReady: this.planner.hasFirstSpectrogramTile,
        publishedPlan: this.planner.getSnapshot().key,
        currentPlan: this.planKey,
        planBeforeLoad: this.planBeforeLoad,
        loading: frameState.loading,
        alreadyDrawn: frameState.firstTileDrawn,
      })
    ) {
      performance.mark(FIRST_TILE_DRAWN_MARK);
      this.options.frame.setFirstTileDrawn(true);
    }
  }

  /** Without a rate or a duration the canvases keep what they show. */
  private drawOscillograms(sources: ExportGraphSources, visibleChannels: readonly number[]): void {
    if (sources.sampleRate === 0 || sources.viewDuration === 0) return;
    const ratio = window.devicePixelRatio || 1;
    for (const canvas of this.canvases("oscillogram")) {
      const lane = visibleChannels.indexOf(Number(canvas.dataset.channel));
      const width = canvas.clientWidth;
      const height = canvas.clientHeight;
      if (lane < 0 || width === 0 || height === 0) continue;
      const pixelWidth = Math.round(width * ratio);
      const pixelHeight = Math.round(height * ratio);
      if (canvas.width !== pixelWidth) canvas.width = pixelWidth;
      if (canvas.height !== pixelHeight) canvas.height = pixelHeight;
      const context = canvas.getContext("2d");
      if (context === null) continue;
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      drawWaveformLane(context, sources, lane, { width, height, visualScale: 1 });
    }
  }

  /** What is on screen now, as the figure export draws it. */
  private graphSources(
    inputs: SpectrogramPlanInputs,
    viewport: Viewport,
    settings: AppliedSettings,
  ): ExportGraphSources {
    return {
      lanes: this.planner.spectrograms,
      sampleRate: inputs.sampleRate,
      ...drawnFrequencyBand(viewport, inputs.sampleRate),
      threshold: settings.threshold,
      contrast: settings.spectrogramContrast,
      palette: settings.spectrogramPalette,
      waveforms: inputs.visibleChannels.flatMap((index) => inputs.channels[index] ?? []),
      channelStartSample: inputs.audioWindowStartSample,
      viewStart: inputs.viewStart,
      viewDuration: inputs.viewDuration,
      amplitudeScale: settings.oscillogramAmplitudeScale,
      connectSamples: settings.oscillogramLines,
      showZeroLine: settings.oscillogramShowZeroLine,
      theme: WAVEFORM_THEMES[this.options.theme()],
    };
  }

  /** One graph of the current view in a new canvas of exactly the requested size, or null. */
  renderGraphForExport(request: ExportGraphRequest): HTMLCanvasElement | null {
    if (this.lastInputs === null) return null;
    return renderGraphForExport(
      request,
      this.graphSources(
        this.lastInputs,
        this.options.frame.getSnapshot().viewport,
        this.options.settings.getSnapshot().applied,
      ),
      () => window.document.createElement("canvas"),
    );
  }
}

/**
 * The worker pool of the page: half the logical processors, at least one worker. Terminating
 * fails the requests still owed, so the shared tile cache does not keep waiting for them.
 */
export function createSpectrogramWorkers(): { pool: SpectrogramWorkerPool; terminate(): void } {
  const stops: (() => void)[] = [];
  const ports: SpectrogramWorkerPort[] = Array.from(
    { length: spectrogramPoolSize(navigator.hardwareConcurrency) },
    () => {
      const worker = new Worker(new URL("../../workers/spectrogram-worker.ts", import.meta.url), {
        type: "module",
      });
      const port = spectrogramWorkerPort(worker);
      return {
        post: port.post,
        connect: (onResponse, onError) => {
          port.connect(onResponse, onError);
          stops.push(() => {
            worker.terminate();
            onError(new Error("The spectrogram workers were stopped."));
          });
        },
      };
    },
  );
  return {
    pool: new SpectrogramWorkerPool(ports),
    terminate: () => stops.forEach((stop) => stop()),
  };
}

/** The page's animation frames. */
export const animationFrames: FrameScheduler = {
  request: (callback) => window.requestAnimationFrame(() => callback()),
  cancel: (handle) => window.cancelAnimationFrame(handle),
};
