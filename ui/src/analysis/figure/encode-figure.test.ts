import { describe, expect, it } from "vitest";
import { ONE_WHITE_PIXEL_PNG as PNG } from "./figure-test-support";
import { dataUrl, encodeFigureBytes, figureSvg, type EncodableCanvas } from "./encode-figure";

const JPEG = new Uint8Array([0xff, 0xd8, 0xff, 0xd9]);

/**
 * A canvas test double whose encoder answers fixed bytes per type and notes what it was asked;
 * like an engine's, it answers PNG for a type it cannot encode.
 */
function fakeCanvas(
  encoded: Record<string, Uint8Array<ArrayBuffer>>,
  asked: unknown[] = [],
): EncodableCanvas {
  return {
    width: 3000,
    height: 1400,
    convertToBlob: (options) => {
      asked.push(options);
      const type = options.type in encoded ? options.type : "image/png";
      const bytes = encoded[type] ?? new Uint8Array(0);
      return Promise.resolve(new Blob([bytes], { type }));
    },
  };
}

describe("encodeFigureBytes", () => {
  it("gives the PNG with its density, and JPEG at quality 0.94 with its density", async () => {
    const asked: unknown[] = [];
    const canvas = fakeCanvas({ "image/png": PNG, "image/jpeg": JPEG }, asked);
    const png = await encodeFigureBytes(canvas, "png", 300);
    const jpeg = await encodeFigureBytes(canvas, "jpg", 300);
    if (!png.ok || !jpeg.ok) throw new Error("encoding failed");
    expect(String.fromCharCode(...png.bytes.subarray(37, 41))).toBe("pHYs");
    expect([...jpeg.bytes.subarray(0, 4)]).toEqual([0xff, 0xd8, 0xff, 0xe0]);
    expect([...jpeg.bytes.subarray(13, 18)]).toEqual([1, 0x01, 0x2c, 0x01, 0x2c]);
    expect(asked).toEqual([{ type: "image/png" }, { type: "image/jpeg", quality: 0.94 }]);
  });

  it.each([
    { name: "an empty encoding", canvas: fakeCanvas({}), format: "png" as const },
    {
      name: "PNG given where JPEG was asked",
      canvas: fakeCanvas({ "image/png": PNG }),
      format: "jpg" as const,
    },
    {
      name: "a rejected encoding",
      canvas: { ...fakeCanvas({}), convertToBlob: () => Promise.reject(new Error("too large")) },
      format: "svg" as const,
    },
  ])("reports a canvas the engine could not encode: $name", async ({ canvas, format }) => {
    expect(await encodeFigureBytes(canvas, format, 300)).toEqual({
      ok: false,
      error: "The canvas could not be encoded.",
    });
  });

  it("wraps the PNG rendering in one SVG image of the canvas size", async () => {
    const result = await encodeFigureBytes(fakeCanvas({ "image/png": PNG }), "svg", 300);
    if (!result.ok) throw new Error(result.error);
    const text = new TextDecoder().decode(result.bytes);
    const url = `data:image/png;base64,${Buffer.from(PNG).toString("base64")}`;
    expect(text).toBe(figureSvg(3000, 1400, url));
    const svg = /^<svg ([^>]*)>(.*)<\/svg>$/.exec(text);
    expect(svg?.[1]).toBe(
      'xmlns="http://www.w3.org/2000/svg" width="3000" height="1400" viewBox="0 0 3000 1400"',
    );
    expect(svg?.[2]).toBe(`<image width="100%" height="100%" href="${url}"/>`);
  });

  it("writes data URLs longer than one slice of the binary string", () => {
    const bytes = Uint8Array.from({ length: 0x8000 * 2 + 7 }, (_, i) => (i * 31) & 0xff);
    expect(dataUrl(bytes, "image/png")).toBe(
      `data:image/png;base64,${Buffer.from(bytes).toString("base64")}`,
    );
  });
});
