// Draws one graph of the current view into a new canvas of an exact pixel size, for the figure
// export: the spectrogram of a lane from its own tiles and view, or the oscillogram of the channel
// at a panel position with line widths scaled; or answers just what either is drawn from, for
// another thread to draw with the same functions. Composing the figure is the export's job.
import {
  drawSpectrogram,
  type ImageContext,
  type ImagePixels,
  type SpectrogramDrawing,
} from "./draw-spectrogram";
import { drawWaveform, type WaveformContext, type WaveformStyle } from "./draw-waveform";
import { waveformChannelColor, type WaveformTheme } from "./graph-theme";
import type { AmplitudeScale, WaveformInputs } from "./oscillogram";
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

/** What an oscillogram at the request's size is drawn from; `drawWaveform` strokes it. */
export interface WaveformPicture {
  readonly inputs: WaveformInputs;
  readonly style: WaveformStyle;
}

/** Either graph as what it is drawn from; `drawGraphPicture` draws both. */
export type GraphPicture =
  | { readonly kind: "spectrogram"; readonly spectrogram: SpectrogramPicture }
  | { readonly kind: "waveform"; readonly waveform: WaveformPicture };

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
function spectrogramPictureForExport(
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

/** The request's graph as what it is drawn from, or null when its lane, channel or band is missing. */
export function graphPictureForExport(
  request: ExportGraphRequest,
  sources: ExportGraphSources,
): GraphPicture | null {
  if (request.kind === "spectrogram") {
    const spectrogram = spectrogramPictureForExport(request, sources);
    return spectrogram === null ? null : { kind: "spectrogram", spectrogram };
  }
  const waveform = waveformLanePicture(sources, request.lane, {
    ...exportPixelSize(request),
    visualScale: request.scale,
  });
  return waveform === null ? null : { kind: "waveform", waveform };
}

/** Draws the picture over the whole canvas, sized to it; false when the canvas has no context. */
export function drawGraphPicture<I extends ImagePixels>(
  canvas: ExportCanvas<I>,
  picture: GraphPicture,
): boolean {
  if (picture.kind === "spectrogram") {
    drawSpectrogram(canvas, picture.spectrogram.tiles, picture.spectrogram.drawing);
    return true;
  }
  const { inputs, style } = picture.waveform;
  canvas.width = inputs.width;
  canvas.height = inputs.height;
  const context = canvas.getContext("2d");
  if (context === null) return false;
  drawWaveform(context, inputs, style);
  return true;
}

/** The new canvas, or null when the lane or channel does not exist or the band is empty. */
export function renderGraphForExport<I extends ImagePixels, C extends ExportCanvas<I>>(
  request: ExportGraphRequest,
  sources: ExportGraphSources,
  createCanvas: () => C,
): C | null {
  const picture = graphPictureForExport(request, sources);
  if (picture === null) return null;
  const canvas = createCanvas();
  return drawGraphPicture(canvas, picture) ? canvas : null;
}

/** The oscillogram at panel position `lane`, in that position's colour; null without one. */
function waveformLanePicture(
  sources: ExportGraphSources,
  lane: number,
  size: { width: number; height: number; visualScale: number },
): WaveformPicture | null {
  const samples = sources.waveforms[lane];
  if (samples === undefined) return null;
  return {
    inputs: {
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
    style: {
      backgroundColor: sources.theme.backgroundColor,
      zeroLineColor: sources.theme.zeroLineColor,
      color: waveformChannelColor(sources.theme, lane),
      showZeroLine: sources.showZeroLine,
      visualScale: size.visualScale,
    },
  };
}

/** Draws the oscillogram at panel position `lane`, in that position's colour; false without one. */
export function drawWaveformLane(
  context: WaveformContext,
  sources: ExportGraphSources,
  lane: number,
  size: { width: number; height: number; visualScale: number },
): boolean {
  const picture = waveformLanePicture(sources, lane, size);
  if (picture === null) return false;
  drawWaveform(context, picture.inputs, picture.style);
  return true;
}
