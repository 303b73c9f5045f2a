// Turns a composed figure's canvas into the bytes of a PNG, JPEG or SVG file, with the chosen
// resolution written into PNG and JPEG as their physical density. The SVG embeds the PNG
// rendering as one image. Saving the bytes is the caller's business.
import { withJpegDensity, withPngDensity, type DensityResult } from "./figure-density";

export type FigureFormat = "png" | "jpg" | "svg";

export const JPEG_QUALITY = 0.94;

/** A canvas that hands out data URLs; a page's canvas element is one. */
export interface EncodableCanvas {
  readonly width: number;
  readonly height: number;
  toDataURL(type: string, quality?: number): string;
}

export type EncodeResult = DensityResult;

/** The bytes of a base64 data URL's payload; null when the text is not one. */
export function dataUrlBytes(url: string, mimeType: string): Uint8Array | null {
  const prefix = `data:${mimeType};base64,`;
  if (!url.startsWith(prefix)) return null;
  const binary = atob(url.slice(prefix.length));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** An SVG document of the canvas's size holding the PNG data URL as its one image. */
export function figureSvg(width: number, height: number, pngDataUrl: string): string {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" ` +
    `viewBox="0 0 ${width} ${height}">` +
    `<image width="100%" height="100%" href="${pngDataUrl}"/></svg>`
  );
}

export function encodeFigureBytes(
  canvas: EncodableCanvas,
  format: FigureFormat,
  dpi: number,
): EncodeResult {
  if (format === "svg") {
    const text = figureSvg(canvas.width, canvas.height, canvas.toDataURL("image/png"));
    return { ok: true, bytes: new TextEncoder().encode(text) };
  }
  const mimeType = format === "png" ? "image/png" : "image/jpeg";
  const url =
    format === "png" ? canvas.toDataURL(mimeType) : canvas.toDataURL(mimeType, JPEG_QUALITY);
  const bytes = dataUrlBytes(url, mimeType);
  // A canvas too large for the engine hands out "data:," instead of an image.
  if (bytes === null) return { ok: false, error: "The canvas could not be encoded." };
  return format === "png" ? withPngDensity(bytes, dpi) : withJpegDensity(bytes, dpi);
}
