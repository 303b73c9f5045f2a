import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { afterAll, describe, expect, it } from "vitest";
import { crc32, pixelsPerMetre, withJpegDensity, withPngDensity } from "./figure-density";

// Debian's interpreter carries Pillow; the first python3 on PATH may not.
const PYTHON = "/usr/bin/python3";

const directory = mkdtempSync(join(tmpdir(), "veloran-density-"));
afterAll(() => rmSync(directory, { recursive: true, force: true }));

/** Pillow's reading of each file: its size, its density and a digest of its decoded pixels. */
const READ_SCRIPT = String.raw`
import hashlib, json, sys
from PIL import Image
out = []
for path in sys.argv[1:]:
    with Image.open(path) as image:
        image.load()
        dpi = image.info.get("dpi")
        out.append({
            "size": list(image.size),
            "dpi": [round(float(d), 2) for d in dpi] if dpi else None,
            "pixels": hashlib.sha1(image.convert("RGB").tobytes()).hexdigest(),
        })
print(json.dumps(out))
`;

interface PillowReading {
  size: [number, number];
  dpi: [number, number] | null;
  pixels: string;
}

function readWithPillow(files: Record<string, Uint8Array>): Record<string, PillowReading> {
  const names = Object.keys(files);
  const paths = names.map((name) => join(directory, name));
  names.forEach((name, index) => writeFileSync(paths[index], files[name]));
  const readings = JSON.parse(
    execFileSync(PYTHON, ["-c", READ_SCRIPT, ...paths], { encoding: "utf8" }),
  ) as PillowReading[];
  return Object.fromEntries(names.map((name, index) => [name, readings[index]]));
}

function chunk(type: string, data: Uint8Array): Uint8Array {
  const body = new Uint8Array([...type].map((c) => c.charCodeAt(0)).concat(...data));
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  out.set(body, 4);
  view.setUint32(8 + data.length, crc32(body));
  return out;
}

/** A 3 × 2 RGB PNG with a gradient, written independently of the module under test. */
function smallPng(extraChunks: Uint8Array[] = []): Uint8Array {
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, 3);
  view.setUint32(4, 2);
  header.set([8, 2, 0, 0, 0], 8);
  const rows: number[] = [];
  for (let y = 0; y < 2; y += 1) {
    rows.push(0);
    for (let x = 0; x < 3; x += 1) rows.push(x * 80, y * 120, 200);
  }
  const parts = [
    new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    ...extraChunks,
    chunk("IDAT", deflateSync(new Uint8Array(rows))),
    chunk("IEND", new Uint8Array(0)),
  ];
  return new Uint8Array(parts.flatMap((part) => [...part]));
}

/** Offsets of every chunk of `type` in a PNG. */
function chunkOffsets(png: Uint8Array, type: string): number[] {
  const found: number[] = [];
  for (let offset = 8; offset < png.length;) {
    const length = new DataView(png.buffer, png.byteOffset + offset).getUint32(0);
    if (String.fromCharCode(...png.subarray(offset + 4, offset + 8)) === type) found.push(offset);
    offset += 12 + length;
  }
  return found;
}

const DPI_CASES = [
  { dpi: 72, perMetre: 2835 },
  { dpi: 300, perMetre: 11811 },
  { dpi: 600, perMetre: 23622 },
];

describe("PNG density", () => {
  it.each(DPI_CASES)("writes $dpi DPI as $perMetre pixels per metre", ({ dpi, perMetre }) => {
    expect(pixelsPerMetre(dpi)).toBe(perMetre);
    const result = withPngDensity(smallPng(), dpi);
    if (!result.ok) throw new Error(result.error);
    const [offset] = chunkOffsets(result.bytes, "pHYs");
    // Right after IHDR, so before the image data as the format requires.
    expect(offset).toBe(8 + 25);
    const view = new DataView(result.bytes.buffer, offset);
    expect([view.getUint32(0), view.getUint32(8), view.getUint32(12), view.getUint8(16)]).toEqual([
      9,
      perMetre,
      perMetre,
      1,
    ]);
  });

  it("reads back in Pillow at the chosen resolution with the pixels unchanged", () => {
    const original = smallPng();
    const stamped = Object.fromEntries(
      DPI_CASES.map(({ dpi }) => {
        const result = withPngDensity(original, dpi);
        if (!result.ok) throw new Error(result.error);
        return [`stamped-${dpi}.png`, result.bytes];
      }),
    );
    // Pillow checks every chunk's CRC while it reads, so a wrong CRC fails here too.
    const readings = readWithPillow({ "original.png": original, ...stamped });
    for (const { dpi } of DPI_CASES) {
      const reading = readings[`stamped-${dpi}.png`];
      expect(reading.size).toEqual([3, 2]);
      expect(reading.pixels).toBe(readings["original.png"].pixels);
      expect(reading.dpi?.map(Math.round)).toEqual([dpi, dpi]);
    }
    expect(readings["original.png"].dpi).toBeNull();
  });

  it("replaces a density already in the file instead of adding a second one", () => {
    const old = new Uint8Array(9);
    new DataView(old.buffer).setUint32(0, 3780);
    new DataView(old.buffer).setUint32(4, 3780);
    old[8] = 1;
    const result = withPngDensity(smallPng([chunk("pHYs", old)]), 300);
    if (!result.ok) throw new Error(result.error);
    const offsets = chunkOffsets(result.bytes, "pHYs");
    expect(offsets).toHaveLength(1);
    expect(new DataView(result.bytes.buffer, offsets[0]).getUint32(8)).toBe(11811);
  });

  it.each([
    { name: "bytes that are not a PNG", bytes: new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8, 9]) },
    { name: "a chunk longer than the stream", bytes: smallPng().subarray(0, 40) },
    { name: "a signature without chunks", bytes: smallPng().subarray(0, 8) },
  ])("refuses $name", ({ bytes }) => {
    expect(withPngDensity(bytes, 300).ok).toBe(false);
  });
});

/** JPEGs made by Pillow: one with its JFIF header, one with the APP0 segment cut out. */
function pillowJpegs(): { jfif: Uint8Array; bare: Uint8Array } {
  const path = join(directory, "made.jpg");
  execFileSync(PYTHON, [
    "-c",
    `from PIL import Image; Image.linear_gradient("L").resize((16, 8)).convert("RGB").save("${path}", quality=94)`,
  ]);
  const jfif = new Uint8Array(readFileSync(path));
  expect([jfif[2], jfif[3]]).toEqual([0xff, 0xe0]);
  const app0Length = (jfif[4] << 8) | jfif[5];
  const bare = new Uint8Array([...jfif.subarray(0, 2), ...jfif.subarray(4 + app0Length)]);
  return { jfif, bare };
}

describe("JPEG density", () => {
  const { jfif, bare } = pillowJpegs();

  it("reads back in Pillow at the chosen resolution, with or without a JFIF header before", () => {
    const files: Record<string, Uint8Array> = { "original.jpg": jfif };
    for (const { dpi } of DPI_CASES) {
      for (const [name, source] of [
        ["jfif", jfif],
        ["bare", bare],
      ] as const) {
        const result = withJpegDensity(source, dpi);
        if (!result.ok) throw new Error(result.error);
        files[`${name}-${dpi}.jpg`] = result.bytes;
      }
    }
    const readings = readWithPillow(files);
    for (const { dpi } of DPI_CASES) {
      for (const name of ["jfif", "bare"]) {
        const reading = readings[`${name}-${dpi}.jpg`];
        expect(reading.dpi).toEqual([dpi, dpi]);
        expect(reading.size).toEqual([16, 8]);
        expect(reading.pixels).toBe(readings["original.jpg"].pixels);
      }
    }
  });

  it("rewrites the JFIF fields in place, leaving the rest of the stream byte for byte", () => {
    const result = withJpegDensity(jfif, 300);
    if (!result.ok) throw new Error(result.error);
    expect(result.bytes.length).toBe(jfif.length);
    expect([...result.bytes.subarray(13, 18)]).toEqual([1, 0x01, 0x2c, 0x01, 0x2c]);
    expect(result.bytes.subarray(18)).toEqual(jfif.subarray(18));
  });

  it.each([
    {
      name: "bytes that are not a JPEG",
      bytes: new Uint8Array([0x89, 0x50, 0x4e, 0x47]),
      dpi: 300,
    },
    {
      name: "a resolution beyond 16 bits",
      bytes: new Uint8Array([0xff, 0xd8, 0xff, 0xd9]),
      dpi: 70000,
    },
  ])("refuses $name", ({ bytes, dpi }) => {
    expect(withJpegDensity(bytes, dpi).ok).toBe(false);
  });
});
