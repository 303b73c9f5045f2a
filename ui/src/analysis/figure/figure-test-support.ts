// A real, minimal PNG for the figure tests: one white pixel with valid chunk checksums, so the
// density writers and any reader of the bytes see a file a browser's encoder could have given.

import { deflateSync } from "node:zlib";
import { crc32 } from "./figure-density";

function chunk(type: string, data: number[]): number[] {
  const body = [...type].map((c) => c.charCodeAt(0)).concat(data);
  const word = (n: number) => [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
  return [...word(data.length), ...body, ...word(crc32(new Uint8Array(body)))];
}

/** A 1 × 1 white PNG. */
export const ONE_WHITE_PIXEL_PNG = new Uint8Array([
  0x89,
  0x50,
  0x4e,
  0x47,
  0x0d,
  0x0a,
  0x1a,
  0x0a,
  ...chunk("IHDR", [0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0]),
  ...chunk("IDAT", [...deflateSync(new Uint8Array([0, 255, 255, 255]))]),
  ...chunk("IEND", []),
]);
