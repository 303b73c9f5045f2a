// Puts a spectrogram image on a canvas: sizes the canvas, keeps its image buffer while the
// size holds, writes the pixels and hands them over in one operation. The pixels themselves
// are computed by the image writer.
import {
  spectrogramImageSize,
  writeSpectrogramImage,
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
  putImageData(image: I, dx: number, dy: number): void;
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

const images = new WeakMap<object, ImagePixels>();

/** Draws one lane's tiles into the canvas, replacing every pixel. */
export function drawSpectrogram<I extends ImagePixels>(
  canvas: ImageCanvas<I>,
  tiles: readonly SpectrogramTile[],
  drawing: SpectrogramDrawing,
): void {
  const size =
    drawing.pixelSize ??
    spectrogramImageSize(drawing.displayWidth, drawing.displayHeight, drawing.devicePixelRatio);
  // Assigning a canvas dimension reallocates its surface, even with the same value.
  if (canvas.width !== size.width) canvas.width = size.width;
  if (canvas.height !== size.height) canvas.height = size.height;
  const context = canvas.getContext("2d");
  if (context === null) return;
  let image = images.get(canvas) as I | undefined;
  if (image === undefined || image.width !== size.width || image.height !== size.height) {
    image = context.createImageData(size.width, size.height);
    images.set(canvas, image);
  }
  writeSpectrogramImage(image.data, tiles, { ...drawing, ...size });
  context.putImageData(image, 0, 0);
}
