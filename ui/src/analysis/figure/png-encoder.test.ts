import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { afterAll, describe, expect, it } from "vitest";
import { encodePng } from "./png-encoder";

// Debian's interpreter carries Pillow; the first python3 on PATH may not.
const PYTHON = "/usr/bin/python3";
const directory = mkdtempSync(join(tmpdir(), "veloran-png-"));
afterAll(() => rmSync(directory, { recursive: true, force: true }));

const compress = (data: Uint8Array) => Promise.resolve(new Uint8Array(deflateSync(data)));

/** Fixed-seed pixels with runs and jumps, so every filter byte wraps at some point. */
function pixels(width: number, height: number): Uint8ClampedArray {
  let seed = 7;
  const out = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < out.length; i += 1) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    out[i] = i % 4 === 3 ? 255 : i % 3 === 0 ? (seed >> 8) & 255 : (i * 37) & 255;
  }
  return out;
}

describe("encodePng", () => {
  it.each([
    { width: 1, height: 1, dpi: 72 },
    { width: 37, height: 5, dpi: 300 },
    { width: 3, height: 64, dpi: 600 },
  ])("Pillow reads $width × $height at $dpi DPI with every pixel intact", async (c) => {
    const rgba = pixels(c.width, c.height);
    const file = join(directory, `${c.width}x${c.height}.png`);
    writeFileSync(file, await encodePng(rgba, c.width, c.height, c.dpi, compress));
    const read = JSON.parse(
      execFileSync(
        PYTHON,
        [
          "-c",
          `import json, sys
from PIL import Image
with Image.open(sys.argv[1]) as image:
    image.load()
    print(json.dumps({"mode": image.mode, "size": list(image.size),
        "dpi": [round(d) for d in image.info["dpi"]], "rgb": list(image.tobytes())}))`,
          file,
        ],
        { encoding: "utf8" },
      ),
    ) as { mode: string; size: number[]; dpi: number[]; rgb: number[] };
    expect([read.mode, read.size, read.dpi]).toEqual(["RGB", [c.width, c.height], [c.dpi, c.dpi]]);
    expect(read.rgb).toEqual([...rgba].filter((_, i) => i % 4 !== 3));
  });

  it("refuses pixels that do not match the size", async () => {
    await expect(encodePng(new Uint8ClampedArray(8), 3, 1, 300, compress)).rejects.toThrow(
      "The pixels do not match the size.",
    );
  });
});
