import { deflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { crc32 } from "./figure-density";
import { encodeFigureBytes, figureSvg, type EncodableCanvas } from "./encode-figure";

function chunk(type: string, data: number[]): number[] {
  const body = [...type].map((c) => c.charCodeAt(0)).concat(data);
  const word = (n: number) => [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
  return [...word(data.length), ...body, ...word(crc32(new Uint8Array(body)))];
}

/** The data URL of a 1 × 1 white PNG. */
const PNG_URL = `data:image/png;base64,${Buffer.from([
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
]).toString("base64")}`;
const JPEG_URL = `data:image/jpeg;base64,${Buffer.from([0xff, 0xd8, 0xff, 0xd9]).toString("base64")}`;

/** A canvas test double answering fixed data URLs and noting what it was asked. */
function fakeCanvas(urls: Record<string, string>, asked: unknown[][] = []): EncodableCanvas {
  return {
    width: 3000,
    height: 1400,
    toDataURL: (type: string, quality?: number) => {
      asked.push([type, quality]);
      return urls[type] ?? "data:,";
    },
  };
}

describe("encodeFigureBytes", () => {
  it("gives the PNG payload with its density, and JPEG at quality 0.94 with its density", () => {
    const asked: unknown[][] = [];
    const canvas = fakeCanvas({ "image/png": PNG_URL, "image/jpeg": JPEG_URL }, asked);
    const png = encodeFigureBytes(canvas, "png", 300);
    const jpeg = encodeFigureBytes(canvas, "jpg", 300);
    if (!png.ok || !jpeg.ok) throw new Error("encoding failed");
    expect(String.fromCharCode(...png.bytes.subarray(37, 41))).toBe("pHYs");
    expect([...jpeg.bytes.subarray(0, 4)]).toEqual([0xff, 0xd8, 0xff, 0xe0]);
    expect([...jpeg.bytes.subarray(13, 18)]).toEqual([1, 0x01, 0x2c, 0x01, 0x2c]);
    expect(asked).toEqual([
      ["image/png", undefined],
      ["image/jpeg", 0.94],
    ]);
  });

  it("reports a canvas the engine could not encode", () => {
    expect(encodeFigureBytes(fakeCanvas({}), "png", 300)).toEqual({
      ok: false,
      error: "The canvas could not be encoded.",
    });
  });

  it("wraps the PNG rendering in one SVG image of the canvas size", () => {
    const result = encodeFigureBytes(fakeCanvas({ "image/png": PNG_URL }), "svg", 300);
    if (!result.ok) throw new Error(result.error);
    const text = new TextDecoder().decode(result.bytes);
    expect(text).toBe(figureSvg(3000, 1400, PNG_URL));
    const svg = /^<svg ([^>]*)>(.*)<\/svg>$/.exec(text);
    expect(svg?.[1]).toBe(
      'xmlns="http://www.w3.org/2000/svg" width="3000" height="1400" viewBox="0 0 3000 1400"',
    );
    expect(svg?.[2]).toBe(`<image width="100%" height="100%" href="${PNG_URL}"/>`);
  });
});
