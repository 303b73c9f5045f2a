// Turns a composed figure's canvas into the bytes of a PNG, JPEG or SVG file with the canvas's own
// encoders, with the chosen resolution written into PNG and JPEG as their physical density. The
// SVG embeds the PNG rendering as one image. Saving the bytes is the caller's business.
import { withJpegDensity, withPngDensity, type DensityResult } from "./figure-density";

export type FigureFormat = "png" | "jpg" | "svg";

export const JPEG_QUALITY = 0.94;

/** A canvas that encodes itself into a blob; an OffscreenCanvas is one. */
export interface EncodableCanvas {
  readonly width: number;
  readonly height: number;
  convertToBlob(options: { type: string; quality?: number }): Promise<Blob>;
}

export type EncodeResult = DensityResult;

const NOT_ENCODED = "The canvas could not be encoded.";

/** A base64 data URL of the bytes; btoa takes a binary string, built in slices to bound it. */
export function dataUrl(bytes: Uint8Array, mimeType: string): string {
  const slice = 0x8000;
  let binary = "";
  for (let i = 0; i < bytes.length; i += slice) {
    binary += String.fromCharCode(...bytes.subarray(i, i + slice));
  }
  return `data:${mimeType};base64,${btoa(binary)}`;
}

/** An SVG document of the canvas's size holding the PNG data URL as its one image. */
export function figureSvg(width: number, height: number, pngDataUrl: string): string {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" ` +
    `viewBox="0 0 ${width} ${height}">` +
    `<image width="100%" height="100%" href="${pngDataUrl}"/></svg>`
  );
}

/**
 * The canvas encoded as `mimeType`, or null when the engine gave something else: a canvas it
 * cannot encode in that type falls back to PNG or rejects.
 */
async function canvasBytes(
  canvas: EncodableCanvas,
  mimeType: string,
  quality?: number,
): Promise<Uint8Array | null> {
  try {
    const blob = await canvas.convertToBlob(
      quality === undefined ? { type: mimeType } : { type: mimeType, quality },
    );
    if (blob.type !== mimeType || blob.size === 0) return null;
    return new Uint8Array(await blob.arrayBuffer());
  } catch {
    return null;
  }
}

export async function encodeFigureBytes(
  canvas: EncodableCanvas,
  format: FigureFormat,
  dpi: number,
): Promise<EncodeResult> {
  if (format === "jpg") {
    const jpeg = await canvasBytes(canvas, "image/jpeg", JPEG_QUALITY);
    return jpeg === null ? { ok: false, error: NOT_ENCODED } : withJpegDensity(jpeg, dpi);
  }
  const png = await canvasBytes(canvas, "image/png");
  if (png === null) return { ok: false, error: NOT_ENCODED };
  if (format === "png") return withPngDensity(png, dpi);
  const text = figureSvg(canvas.width, canvas.height, dataUrl(png, "image/png"));
  return { ok: true, bytes: new TextEncoder().encode(text) };
}
