// Keeps the main window's graph canvases drawn: plans the spectrogram whenever the document, the
// view window or the spectrogram settings change, and paints spectrogram and oscillogram panels,
// at most once per animation frame. Which canvases exist and where is the frame's business.

import type { AppliedSettings } from "../../settings/settings-types";
import { drawSpectrogram, forgetSpectrogramPicture } from "../draw-spectrogram";
import type { GraphSwitches } from "../graph-layout";
import { GRAPH_BACKGROUND, WAVEFORM_THEMES, type GraphTheme } from "../graph-theme";
import {
  graphPictureForExport,
  renderGraphForExport,
  type ExportGraphRequest,
  type ExportGraphSources,
  type GraphPicture,
} from "../render-graph-for-export";
import { spectrogramImageSize } from "../spectrogram-image";
import { computeEffectiveOverlap } from "../spectrogram-plan";
import {
  SpectrogramPlanner,
  spectrogramPlanKey,
  type SpectrogramPlanInputs,
} from "../spectrogram-planner";
import type { SpectrogramDispatcher } from "../spectrogram-worker-pool";
import type { SampleRangeReader } from "../spectrogram-types";
import type { Viewport } from "../viewport";
import { canvasChannel, drawOscillograms, fillBackground } from "./canvas-painting";
import { SpectrogramPictureOrder } from "./picture-order";
import {
  drawnFrequencyBand,
  hasSpectrogramToDraw,
  spectrogramPlanInputs,
  type DrawnDocument,
} from "./plan-sources";

/** User Timing names: each redraw's duration, and the moment a document's first tile shows. */
export const GRAPH_REDRAW_MEASURE = "veloran:graph-redraw";
export const FIRST_TILE_DRAWN_MARK = "veloran:first-tile-drawn";

/** Animation-frame scheduling, injectable so the controller runs outside a page. */
export interface FrameScheduler {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

interface Subscribable<T> {
  subscribe(listener: () => void): () => void;
  getSnapshot(): T;
}

/** The window state the graphs follow. */
export interface GraphWindowState {
  readonly loading: boolean;
  readonly waitingForFirstTile: boolean;
  readonly firstTileDrawn: boolean;
  readonly viewport: Viewport;
  readonly graphs: GraphSwitches;
}

/** What the drawing reads from the window and tells it back. */
export interface GraphWindow extends Subscribable<GraphWindowState> {
  readonly document: Subscribable<DrawnDocument>;
  /** A cached reader of the document's frames at its current rate. */
  createRangeReader(): SampleRangeReader;
  /** The spectrogram tells when the current document's first tile is drawn. */
  setFirstTileDrawn(drawn: boolean): void;
}

export interface GraphDrawingOptions {
  readonly window: GraphWindow;
  readonly settings: Subscribable<{ readonly applied: AppliedSettings }>;
  /** The panel canvases of one kind as they are on screen now. */
  readonly canvases: (kind: "spectrogram" | "oscillogram") => HTMLCanvasElement[];
  readonly theme: () => GraphTheme;
  readonly pool: SpectrogramDispatcher;
  readonly scheduler: FrameScheduler;
}

function devicePixelRatio(): number {
  return window.devicePixelRatio || 1;
}

export class GraphDrawing {
  private readonly planner: SpectrogramPlanner;
  private readonly order = new SpectrogramPictureOrder();
  private readonly stops: (() => void)[] = [];
  private pending: number | null = null;
  private reader: { sampleRate: number; read: SampleRangeReader } | null = null;
  /** The inputs of the last drawing with samples, which an export draws again. */
  private lastInputs: SpectrogramPlanInputs | null = null;

  constructor(private readonly options: GraphDrawingOptions) {
    this.planner = new SpectrogramPlanner({ pool: options.pool });
    const schedule = () => this.schedule();
    this.stops.push(
      options.window.subscribe(schedule),
      options.window.document.subscribe(() => {
        // New samples start their tiles at once, ahead of the page's own work on them; the
        // drawing waits for the next frame as always.
        this.plan(this.options.canvases("spectrogram"));
        this.schedule();
      }),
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

  /** One graph of the current view in a new canvas of exactly the requested size, or null. */
  renderGraphForExport(request: ExportGraphRequest): HTMLCanvasElement | null {
    const sources = this.exportSources();
    if (sources === null) return null;
    return renderGraphForExport(request, sources, () => window.document.createElement("canvas"));
  }

  /** The same graph as what it is drawn from, to draw elsewhere, or null. */
  graphPictureForExport(request: ExportGraphRequest): GraphPicture | null {
    const sources = this.exportSources();
    return sources === null ? null : graphPictureForExport(request, sources);
  }

  private exportSources(): ExportGraphSources | null {
    if (this.lastInputs === null) return null;
    return this.graphSources(
      this.lastInputs,
      this.options.window.getSnapshot().viewport,
      this.options.settings.getSnapshot().applied,
    );
  }

  private rangeReader(sampleRate: number): SampleRangeReader {
    if (this.reader === null || this.reader.sampleRate !== sampleRate) {
      this.reader = { sampleRate, read: this.options.window.createRangeReader() };
    }
    return this.reader.read;
  }

  private run(): void {
    const started = performance.now();
    this.redraw();
    // Timings for the benchmarks; a user's page keeps only the browser's bounded buffer of them.
    performance.measure(GRAPH_REDRAW_MEASURE, { start: started, end: performance.now() });
  }

  /** The plan inputs of the state now, starting a plan when they call for a new one. */
  private plan(spectrogramCanvases: readonly HTMLCanvasElement[]): SpectrogramPlanInputs {
    const { window: graphWindow } = this.options;
    const document = graphWindow.document.getSnapshot();
    const state = graphWindow.getSnapshot();
    const firstWidth = spectrogramCanvases[0]?.clientWidth ?? 0;
    const inputs = spectrogramPlanInputs({
      document,
      viewport: state.viewport,
      graphs: state.graphs,
      settings: this.options.settings.getSnapshot().applied,
      readRange: this.rangeReader(document.sampleRate),
      panelWidth: firstWidth > 0 ? firstWidth : null,
    });
    const key = spectrogramPlanKey(inputs, computeEffectiveOverlap(inputs));
    if (this.order.beginRedraw(state.loading, key)) {
      // Publishes its first (empty) lanes synchronously, so a drawing after it is current.
      void this.planner.plan(inputs);
    }
    return inputs;
  }

  private redraw(): void {
    const { window: graphWindow } = this.options;
    const document = graphWindow.document.getSnapshot();
    const state = graphWindow.getSnapshot();
    const settings = this.options.settings.getSnapshot().applied;
    const spectrogramCanvases = this.options.canvases("spectrogram");
    const inputs = this.plan(spectrogramCanvases);
    // A document without samples keeps its blank panel and its text.
    const hasSamples = document.activeFile !== null && (document.channels[0]?.length ?? 0) > 0;
    this.lastInputs = hasSamples ? inputs : null;
    if (!hasSamples) return;
    this.drawSpectrograms(spectrogramCanvases, inputs, state.viewport, settings);
    drawOscillograms(
      this.options.canvases("oscillogram"),
      this.graphSources(inputs, state.viewport, settings),
      inputs.visibleChannels,
      devicePixelRatio(),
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
      const background = GRAPH_BACKGROUND[this.options.theme()];
      for (const canvas of canvases) {
        forgetSpectrogramPicture(canvas);
        fillBackground(canvas, background, devicePixelRatio());
      }
      return;
    }
    let drawn = false;
    const preparing = this.planner.isSpectrogramPreparing;
    const { waitingForFirstTile } = this.options.window.getSnapshot();
    for (const canvas of canvases) {
      const channel = canvas.dataset.channel ?? "";
      const position = inputs.visibleChannels.indexOf(canvasChannel(canvas));
      const lane = position < 0 ? undefined : lanes[position];
      if (canvas.clientWidth === 0 || canvas.clientHeight === 0) continue;
      const size = spectrogramImageSize(
        canvas.clientWidth,
        canvas.clientHeight,
        window.devicePixelRatio,
      );
      const paints = this.order.paints(canvas, {
        source: `${inputs.activeFilePath ?? ""}|${inputs.timelineId ?? ""}|${inputs.audioVersion}|${channel}`,
        preparing,
        laneTiles: lane?.tiles.length ?? 0,
        sizeUnchanged: canvas.width === size.width && canvas.height === size.height,
        waitingForFirstTile,
      });
      if (!paints) continue;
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
    const windowState = this.options.window.getSnapshot();
    const shown = this.order.firstTileShown({
      drawnTile: drawn,
      planReady: this.planner.hasFirstSpectrogramTile,
      publishedPlan: this.planner.getSnapshot().key,
      loading: windowState.loading,
      alreadyDrawn: windowState.firstTileDrawn,
    });
    if (shown) {
      performance.mark(FIRST_TILE_DRAWN_MARK);
      this.options.window.setFirstTileDrawn(true);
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
}

/** The page's animation frames. */
export const animationFrames: FrameScheduler = {
  request: (callback) => window.requestAnimationFrame(() => callback()),
  cancel: (handle) => window.cancelAnimationFrame(handle),
};
