// Puts a spectrogram image on a canvas: sizes the canvas, keeps its image buffer while the
// size holds, and when only tiles change, writes and hands over just the columns they cover.
// The pixels themselves are computed by the image writer.
import {
  columnTiles,
  spectrogramImageSize,
  writeSpectrogramImage,
  type ColumnSpan,
  type PixelSize,
  type SpectrogramImageParams,
} from "./spectrogram-image";
import type { SpectrogramTile } from "./spectrogram-types";

export interface ImagePixels {
  readonly width: number;
  readonly height: number;
  readonly data: Uint8ClampedArray;
}

export interface ImageContext<I extends ImagePixels> {
  createImageData(width: number, height: number): I;
  putImageData(
    image: I,
    dx: number,
    dy: number,
    dirtyX: number,
    dirtyY: number,
    dirtyWidth: number,
    dirtyHeight: number,
  ): void;
}

/** The part of a canvas element the drawing needs. */
export interface ImageCanvas<I extends ImagePixels> {
  width: number;
  height: number;
  getContext(contextId: "2d"): ImageContext<I> | null;
}

export interface SpectrogramDrawing extends Omit<SpectrogramImageParams, "width" | "height"> {
  readonly displayWidth: number;
  readonly displayHeight: number;
  readonly devicePixelRatio: number | undefined;
  /** An exact size for export, used as given without the pixel cap. */
  readonly pixelSize?: PixelSize;
}

/** What a canvas shows: its image buffer, how it was drawn, and each column's tile. */
interface ShownPicture {
  readonly image: ImagePixels;
  readonly params: SpectrogramImageParams;
  readonly columns: readonly (SpectrogramTile | null)[];
}

const shown = new WeakMap<object, ShownPicture>();

// Every field that decides a pixel besides the tiles; the record type makes a missing one a
// compile error.
const IMAGE_PARAM_FIELDS: Record<keyof SpectrogramImageParams, true> = {
  width: true,
  height: true,
  viewStart: true,
  viewDuration: true,
  sampleRate: true,
  frequencyMin: true,
  frequencyMax: true,
  threshold: true,
  contrast: true,
  palette: true,
};
const IMAGE_PARAM_KEYS = Object.keys(IMAGE_PARAM_FIELDS) as (keyof SpectrogramImageParams)[];

function sameImageParams(a: SpectrogramImageParams, b: SpectrogramImageParams): boolean {
  return IMAGE_PARAM_KEYS.every((key) => a[key] === b[key]);
}

/** The smallest run of columns holding every column whose tile changed, or null. */
function changedColumns(
  before: readonly (SpectrogramTile | null)[],
  after: readonly (SpectrogramTile | null)[],
): ColumnSpan | null {
  let start = -1;
  let end = -1;
  for (let x = 0; x < after.length; x += 1) {
    if (before[x] === after[x]) continue;
    if (start < 0) start = x;
    end = x + 1;
  }
  return start < 0 ? null : { start, end };
}

/**
 * Draws one lane's tiles into the canvas. When the canvas shows this function's last picture
 * with the same parameters, only the columns whose tile changed are written and handed over;
 * otherwise every pixel is replaced.
 */
export function drawSpectrogram<I extends ImagePixels>(
  canvas: ImageCanvas<I>,
  tiles: readonly SpectrogramTile[],
  drawing: SpectrogramDrawing,
): void {
  const size =
    drawing.pixelSize ??
    spectrogramImageSize(drawing.displayWidth, drawing.displayHeight, drawing.devicePixelRatio);
  const params: SpectrogramImageParams = {
    viewStart: drawing.viewStart,
    viewDuration: drawing.viewDuration,
    sampleRate: drawing.sampleRate,
    frequencyMin: drawing.frequencyMin,
    frequencyMax: drawing.frequencyMax,
    threshold: drawing.threshold,
    contrast: drawing.contrast,
    palette: drawing.palette,
    ...size,
  };
  let previous = shown.get(canvas);
  // Assigning a canvas dimension reallocates and clears its surface, even with the same value.
  if (canvas.width !== size.width || canvas.height !== size.height) previous = undefined;
  if (canvas.width !== size.width) canvas.width = size.width;
  if (canvas.height !== size.height) canvas.height = size.height;
  const context = canvas.getContext("2d");
  if (context === null) return;
  const columns = columnTiles(tiles, params);
  let image: I;
  let span: ColumnSpan | null = { start: 0, end: size.width };
  if (previous !== undefined && sameImageParams(previous.params, params)) {
    image = previous.image as I;
    span = changedColumns(previous.columns, columns);
  } else if (previous?.image.width === size.width && previous.image.height === size.height) {
    image = previous.image as I;
  } else {
    image = context.createImageData(size.width, size.height);
  }
  shown.set(canvas, { image, params, columns });
  if (span === null) return;
  writeSpectrogramImage(image.data, tiles, params, span);
  context.putImageData(image, 0, 0, span.start, 0, span.end - span.start, size.height);
}

/** Forgets what the canvas shows, for when something else has painted over it. */
export function forgetSpectrogramPicture(canvas: object): void {
  shown.delete(canvas);
}
