// Writes a figure's resolution into its file as physical density: a PNG's pHYs chunk (pixels per
// metre) and a JPEG's JFIF header (dots per inch). The pixels and every other chunk or segment
// are copied unchanged; decoding images is not done here.

export type DensityResult =
  | { readonly ok: true; readonly bytes: Uint8Array }
  | { readonly ok: false; readonly error: string };

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const METRES_PER_INCH = 0.0254;

/** PNG stores density in whole pixels per metre: 300 DPI is 11811. */
export function pixelsPerMetre(dpi: number): number {
  return Math.round(dpi / METRES_PER_INCH);
}

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n += 1) {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

/** The CRC-32 a PNG chunk carries over its type and data. */
export function crc32(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function readUint32(bytes: Uint8Array, offset: number): number {
  return new DataView(bytes.buffer, bytes.byteOffset + offset, 4).getUint32(0);
}

function chunkType(bytes: Uint8Array, offset: number): string {
  return String.fromCharCode(...bytes.subarray(offset + 4, offset + 8));
}

function physChunk(dpi: number): Uint8Array {
  const chunk = new Uint8Array(4 + 4 + 9 + 4);
  const view = new DataView(chunk.buffer);
  view.setUint32(0, 9);
  chunk.set([0x70, 0x48, 0x59, 0x73], 4); // "pHYs"
  const density = pixelsPerMetre(dpi);
  view.setUint32(8, density);
  view.setUint32(12, density);
  chunk[16] = 1; // the unit is the metre
  view.setUint32(17, crc32(chunk.subarray(4, 17)));
  return chunk;
}

/**
 * The PNG with one pHYs chunk saying `dpi`, placed right after IHDR (it must precede IDAT); an
 * existing pHYs is dropped. Every chunk length is checked against the stream before it is used.
 */
export function withPngDensity(png: Uint8Array, dpi: number): DensityResult {
  if (png.length < 8 || PNG_SIGNATURE.some((byte, index) => png[index] !== byte)) {
    return { ok: false, error: "The figure is not a PNG stream." };
  }
  const kept: Uint8Array[] = [png.subarray(0, 8)];
  let offset = 8;
  let sawHeader = false;
  while (offset < png.length) {
    if (offset + 12 > png.length) return { ok: false, error: "The PNG stream is truncated." };
    const end = offset + 12 + readUint32(png, offset);
    if (end > png.length) return { ok: false, error: "The PNG stream is truncated." };
    const type = chunkType(png, offset);
    if (type !== "pHYs") kept.push(png.subarray(offset, end));
    if (type === "IHDR") {
      sawHeader = true;
      kept.push(physChunk(dpi));
    }
    offset = end;
  }
  if (!sawHeader) return { ok: false, error: "The PNG stream has no header." };
  return { ok: true, bytes: concat(kept) };
}

function jfifSegment(dpi: number): Uint8Array {
  // APP0 "JFIF\0", version 1.01, units 1 (dots per inch), densities, no thumbnail.
  const segment = new Uint8Array([
    0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x01, 0, 0, 0, 0, 0x00, 0x00,
  ]);
  const view = new DataView(segment.buffer);
  view.setUint16(12, dpi);
  view.setUint16(14, dpi);
  return segment;
}

function isJfifSegment(jpeg: Uint8Array, offset: number): boolean {
  const marker = [0xff, 0xe0];
  const identifier = [0x4a, 0x46, 0x49, 0x46, 0x00];
  return (
    marker.every((byte, index) => jpeg[offset + index] === byte) &&
    identifier.every((byte, index) => jpeg[offset + 4 + index] === byte) &&
    offset + 18 <= jpeg.length
  );
}

/**
 * The JPEG whose JFIF header says `dpi` in dots per inch: the density fields of an existing JFIF
 * segment right after SOI are rewritten, or a JFIF segment is inserted there. Densities are
 * 16-bit, so `dpi` must be a whole number from 1 to 65535.
 */
export function withJpegDensity(jpeg: Uint8Array, dpi: number): DensityResult {
  if (jpeg.length < 4 || jpeg[0] !== 0xff || jpeg[1] !== 0xd8) {
    return { ok: false, error: "The figure is not a JPEG stream." };
  }
  if (!Number.isInteger(dpi) || dpi < 1 || dpi > 0xffff) {
    return { ok: false, error: "The resolution does not fit a JPEG header." };
  }
  if (!isJfifSegment(jpeg, 2)) {
    return { ok: true, bytes: concat([jpeg.subarray(0, 2), jfifSegment(dpi), jpeg.subarray(2)]) };
  }
  const bytes = jpeg.slice();
  const view = new DataView(bytes.buffer);
  bytes[13] = 1;
  view.setUint16(14, dpi);
  view.setUint16(16, dpi);
  return { ok: true, bytes };
}

function concat(parts: readonly Uint8Array[]): Uint8Array {
  const total = parts.reduce((sum, part) => sum + part.length, 0);
  const bytes = new Uint8Array(total);
  let offset = 0;
  for (const part of parts) {
    bytes.set(part, offset);
    offset += part.length;
  }
  return bytes;
}
