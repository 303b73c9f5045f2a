// Encodes RGBA pixels as an opaque RGB PNG with its density chunk, for figures: the deflate step
// is given by the caller (the platform's zlib compression stream in a worker, zlib in tests), so
// the slow part of a large export runs off the interface thread. Reading PNGs is not done here.
import { crc32, pixelsPerMetre } from "./figure-density";

export type ZlibCompress = (data: Uint8Array) => Promise<Uint8Array>;

function chunk(type: string, data: Uint8Array): Uint8Array {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; i += 1) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
  return out;
}

/**
 * Scanlines with the "Sub" filter (each byte minus the one a pixel to its left), which suits the
 * smooth colour runs of graphs. Alpha is dropped: a figure is composed on white.
 */
export function pngScanlines(rgba: Uint8ClampedArray, width: number, height: number): Uint8Array {
  const stride = width * 3 + 1;
  const out = new Uint8Array(stride * height);
  for (let y = 0; y < height; y += 1) {
    const row = y * stride;
    const source = y * width * 4;
    out[row] = 1;
    for (let x = 0; x < width; x += 1) {
      for (let c = 0; c < 3; c += 1) {
        const value = rgba[source + x * 4 + c];
        const left = x === 0 ? 0 : rgba[source + (x - 1) * 4 + c];
        out[row + 1 + x * 3 + c] = (value - left) & 0xff;
      }
    }
  }
  return out;
}

export async function encodePng(
  rgba: Uint8ClampedArray,
  width: number,
  height: number,
  dpi: number,
  compress: ZlibCompress,
): Promise<Uint8Array> {
  if (rgba.length !== width * height * 4) throw new Error("The pixels do not match the size.");
  const header = new Uint8Array(13);
  const headerView = new DataView(header.buffer);
  headerView.setUint32(0, width);
  headerView.setUint32(4, height);
  header.set([8, 2, 0, 0, 0], 8); // 8-bit RGB, deflate, adaptive filtering, no interlace
  const density = new Uint8Array(9);
  const densityView = new DataView(density.buffer);
  densityView.setUint32(0, pixelsPerMetre(dpi));
  densityView.setUint32(4, pixelsPerMetre(dpi));
  density[8] = 1;
  const parts = [
    new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("pHYs", density),
    chunk("IDAT", await compress(pngScanlines(rgba, width, height))),
    chunk("IEND", new Uint8Array(0)),
  ];
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
  }
  return out;
}
