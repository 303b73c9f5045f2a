// Draws one graph of the current view into a new canvas of an exact pixel size, for the figure
// export: the spectrogram of a lane from its own tiles and view (or just what it is drawn from,
// for another thread to draw), or the oscillogram of the channel at a panel position with line
// widths scaled. Composing the figure is the export's job.
import {
  drawSpectrogram,
  type ImageContext,
  type ImagePixels,
  type SpectrogramDrawing,
} from "./draw-spectrogram";
import { drawWaveform, type WaveformContext } from "./draw-waveform";
import { waveformChannelColor, type WaveformTheme } from "./graph-theme";
import type { AmplitudeScale } from "./oscillogram";
import type { SpectrogramLane, SpectrogramTile } from "./spectrogram-types";

export interface ExportGraphRequest {
  readonly kind: "spectrogram" | "waveform";
  /** The panel position among the visible channels. */
  readonly lane: number;
  readonly width: number;
  readonly height: number;
  /** Line-width factor of the oscillogram. */
  readonly scale: number;
}

/** What the main window shows now: the published lanes, the band drawn and the samples held. */
export interface ExportGraphSources {
  readonly lanes: readonly SpectrogramLane[];
  readonly sampleRate: number;
  readonly frequencyMin: number;
  readonly frequencyMax: number;
  readonly threshold: number;
  readonly contrast: number;
  readonly palette: string;
  /** Samples held for each visible channel, by panel position. */
  readonly waveforms: readonly Float32Array[];
  readonly channelStartSample: number;
  readonly viewStart: number;
  readonly viewDuration: number;
  readonly amplitudeScale: AmplitudeScale;
  readonly connectSamples: boolean;
  readonly showZeroLine: boolean;
  readonly theme: WaveformTheme;
}

/** A canvas both drawings can use; a page's canvas element is one. */
export interface ExportCanvas<I extends ImagePixels> {
  width: number;
  height: number;
  getContext(contextId: "2d"): (ImageContext<I> & WaveformContext) | null;
}

/**
 * What a lane's spectrogram at the request's size is drawn from: its tiles and the drawing's
 * parameters. `drawSpectrogram` turns it into the same pixels on whatever thread holds it.
 */
export interface SpectrogramPicture {
  readonly tiles: readonly SpectrogramTile[];
  readonly drawing: SpectrogramDrawing;
}

function exportPixelSize(request: { readonly width: number; readonly height: number }): {
  width: number;
  height: number;
} {
  return {
    width: Math.max(1, Math.floor(request.width)),
    height: Math.max(1, Math.floor(request.height)),
  };
}

/** The spectrogram picture of the request's lane, or null when the lane or the band is missing. */
export function spectrogramPictureForExport(
  request: Omit<ExportGraphRequest, "kind" | "scale">,
  sources: ExportGraphSources,
): SpectrogramPicture | null {
  const lane = sources.lanes[request.lane];
  if (lane === undefined || !(sources.frequencyMax > sources.frequencyMin)) return null;
  const { width, height } = exportPixelSize(request);
  return {
    tiles: lane.tiles,
    drawing: {
      displayWidth: width,
      displayHeight: height,
      devicePixelRatio: 1,
      pixelSize: { width, height },
      viewStart: lane.viewStart,
      viewDuration: lane.viewDuration,
      sampleRate: sources.sampleRate,
      frequencyMin: sources.frequencyMin,
      frequencyMax: sources.frequencyMax,
      threshold: sources.threshold,
      contrast: sources.contrast,
      palette: sources.palette,
    },
  };
}

/** The new canvas, or null when the lane or channel does not exist or the band is empty. */
export function renderGraphForExport<I extends ImagePixels, C extends ExportCanvas<I>>(
  request: ExportGraphRequest,
  sources: ExportGraphSources,
  createCanvas: () => C,
): C | null {
  if (request.kind === "spectrogram") {
    const picture = spectrogramPictureForExport(request, sources);
    if (picture === null) return null;
    const canvas = createCanvas();
    drawSpectrogram(canvas, picture.tiles, picture.drawing);
    return canvas;
  }
  if (sources.waveforms[request.lane] === undefined) return null;
  const { width, height } = exportPixelSize(request);
  const canvas = createCanvas();
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (context === null) return null;
  drawWaveformLane(context, sources, request.lane, { width, height, visualScale: request.scale });
  return canvas;
}

/** Draws the oscillogram at panel position `lane`, in that position's colour; false without one. */
export function drawWaveformLane(
  context: WaveformContext,
  sources: ExportGraphSources,
  lane: number,
  size: { width: number; height: number; visualScale: number },
): boolean {
  const samples = sources.waveforms[lane];
  if (samples === undefined) return false;
  drawWaveform(
    context,
    {
      samples,
      channelStartSample: sources.channelStartSample,
      sampleRate: sources.sampleRate,
      viewStart: sources.viewStart,
      viewDuration: sources.viewDuration,
      width: size.width,
      height: size.height,
      amplitudeScale: sources.amplitudeScale,
      connectSamples: sources.connectSamples,
    },
    {
      backgroundColor: sources.theme.backgroundColor,
      zeroLineColor: sources.theme.zeroLineColor,
      color: waveformChannelColor(sources.theme, lane),
      showZeroLine: sources.showZeroLine,
      visualScale: size.visualScale,
    },
  );
  return true;
}
