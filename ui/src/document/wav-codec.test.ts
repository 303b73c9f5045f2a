import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, describe, expect, it } from "vitest";
import { decodeWavBytes, encodeWav, encodeWav16, type WavFormat } from "./wav-codec";

// Debian's interpreter carries NumPy; the first python3 on PATH may not.
const PYTHON = "/usr/bin/python3";

// Reads a 16-bit file back through Python's `wave` module.
const READ_SCRIPT = String.raw`
import json, sys, wave
import numpy as np
with wave.open(sys.argv[1], "rb") as r:
    samples = np.frombuffer(r.readframes(r.getnframes()), "<i2").tolist()
    print(json.dumps(dict(channels=r.getnchannels(), width=r.getsampwidth(),
                          rate=r.getframerate(), frames=r.getnframes(), samples=samples)))
`;

// The fixture table every WAV reader is checked against: each file with the samples Python's
// wave module, NumPy or sox read from it, or the text a broken file is refused with.
const FIXTURES = fileURLToPath(new URL("../../../tools/fixtures/wav_fixtures.py", import.meta.url));

type FixtureCase =
  | { name: string; source: string; error: string }
  | (WavFormat & { name: string; source: string; frames: number });

// Written while the tests are collected, since the table names them.
const directory = mkdtempSync(join(tmpdir(), "wav-codec-"));
execFileSync(PYTHON, [FIXTURES, "table", directory]);
const fixtures = JSON.parse(
  readFileSync(join(directory, "manifest.json"), "utf8"),
) as FixtureCase[];

afterAll(() => {
  rmSync(directory, { recursive: true, force: true });
});

function readFixture(name: string): Uint8Array {
  return new Uint8Array(readFileSync(join(directory, name)));
}

// Compares bit patterns, so that -0, infinities and exact rounding all count; reports the first
// difference only (a whole-array comparison of tens of thousands of samples is slow to print).
function firstDifference(actual: Float32Array, expected: Float32Array) {
  if (actual.length !== expected.length)
    return { length: actual.length, expected: expected.length };
  const actualBits = new Uint32Array(actual.buffer, actual.byteOffset, actual.length);
  const expectedBits = new Uint32Array(expected.buffer, expected.byteOffset, expected.length);
  const sample = actualBits.findIndex((bits, i) => bits !== expectedBits[i]);
  return sample < 0 ? null : { sample, actual: actual[sample], expected: expected[sample] };
}

describe("decodeWavBytes against the shared fixture table", () => {
  it.each(fixtures.map((fixture) => [fixture.name, fixture] as const))("%s", (name, fixture) => {
    const bytes = readFixture(`${name}.wav`);
    if ("error" in fixture) {
      expect(() => decodeWavBytes(bytes)).toThrow(new Error(fixture.error));
      return;
    }
    const expected = new Float32Array(readFixture(`${name}.f32`).buffer);

    const decoded = decodeWavBytes(bytes);

    expect(decoded.metadata).toEqual({
      audioFormat: fixture.audioFormat,
      channels: fixture.channels,
      sampleRate: fixture.sampleRate,
      byteRate: fixture.byteRate,
      blockAlign: fixture.blockAlign,
      bitsPerSample: fixture.bitsPerSample,
    });
    expect(decoded.duration).toBe(fixture.frames / fixture.sampleRate);
    expect(decoded.channels).toHaveLength(fixture.channels);
    decoded.channels.forEach((channel, c) => {
      const start = c * fixture.frames;
      const difference = firstDifference(channel, expected.subarray(start, start + fixture.frames));
      expect(difference, `channel ${c}`).toBeNull();
    });
  });
});

// Small hand-made files for the format's corner cases.
function ascii(text: string): number[] {
  return Array.from(text, (letter) => letter.charCodeAt(0));
}

function u16(value: number): number[] {
  return [value & 0xff, (value >> 8) & 0xff];
}

function u32(value: number): number[] {
  return [value & 0xff, (value >>> 8) & 0xff, (value >>> 16) & 0xff, value >>> 24];
}

function chunk(id: string, body: number[], declaredSize = body.length): number[] {
  return [...ascii(id), ...u32(declaredSize), ...body, ...(body.length % 2 === 1 ? [0] : [])];
}

interface FmtFields {
  tag?: number;
  channels?: number;
  sampleRate?: number;
  blockAlign?: number;
  bits?: number;
}

function fmt({ tag = 1, channels = 1, sampleRate = 8000, blockAlign, bits = 16 }: FmtFields) {
  const align = blockAlign ?? channels * Math.ceil(bits / 8);
  return [
    ...u16(tag),
    ...u16(channels),
    ...u32(sampleRate),
    ...u32(sampleRate * align),
    ...u16(align),
    ...u16(bits),
  ];
}

function extensibleFmt(fields: FmtFields, subFormat: number): number[] {
  const guidTail = [0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71];
  return [
    ...fmt({ ...fields, tag: 0xfffe }),
    ...u16(22),
    ...u16(fields.bits ?? 16),
    ...u32(0),
    ...u16(subFormat),
    ...guidTail,
  ];
}

function riff(chunks: number[][], options: { before?: number[]; riffSize?: number } = {}) {
  const body = [...ascii("WAVE"), ...chunks.flat()];
  return new Uint8Array([
    ...(options.before ?? []),
    ...ascii("RIFF"),
    ...u32(options.riffSize ?? body.length),
    ...body,
  ]);
}

const pcm16 = (...values: number[]) => values.flatMap((value) => u16(value & 0xffff));

describe("decodeWavBytes corner cases", () => {
  it.each([
    [
      "8-bit bytes 0, 128 and 255",
      riff([chunk("fmt ", fmt({ bits: 8 })), chunk("data", [0, 128, 255])]),
      [[-1, 0, 0.9921875]],
    ],
    [
      "16-bit −32768 and 32767",
      riff([chunk("fmt ", fmt({})), chunk("data", pcm16(-32768, 32767))]),
      [[-1, 32767 / 32768]],
    ],
    [
      "a 3-byte chunk followed by its pad byte",
      riff([chunk("odd ", [1, 2, 3]), chunk("fmt ", fmt({})), chunk("data", pcm16(16384))]),
      [[0.5]],
    ],
    [
      "bytes before the RIFF header",
      riff([chunk("fmt ", fmt({})), chunk("data", pcm16(-16384))], {
        before: ascii("RIFFxxxxWAVX RIF"),
      }),
      [[-0.5]],
    ],
    [
      "a later fmt chunk replacing an earlier one",
      riff([
        chunk("fmt ", fmt({ bits: 8 })),
        chunk("fmt ", fmt({ channels: 2 })),
        chunk("data", pcm16(16384, -16384)),
      ]),
      [[0.5], [-0.5]],
    ],
    [
      "a fmt chunk shorter than 16 bytes, ignored",
      riff([
        chunk("fmt ", fmt({})),
        chunk("fmt ", fmt({ bits: 8 }).slice(0, 14)),
        chunk("data", pcm16(16384)),
      ]),
      [[0.5]],
    ],
    [
      "a 40-byte extensible header naming float",
      riff([
        chunk("fmt ", extensibleFmt({ bits: 32 }, 3)),
        chunk("data", [0, 0, 0xc0, 0x3f]), // 1.5f
      ]),
      [[1.5]],
    ],
    [
      "a partial last frame, dropped",
      riff([chunk("fmt ", fmt({ channels: 2 })), chunk("data", [...pcm16(8192, 8192), 1, 2])]),
      [[0.25], [0.25]],
    ],
    [
      "a chunk past the declared RIFF size, ignored",
      riff([chunk("fmt ", fmt({})), chunk("data", pcm16(16384)), chunk("data", pcm16(1, 2))], {
        riffSize: 4 + 24 + 10,
      }),
      [[0.5]],
    ],
    [
      "an unsupported depth with no frames",
      riff([chunk("fmt ", fmt({ bits: 12 })), chunk("data", [])]),
      [[]],
    ],
  ])("decodes %s", (_, bytes, expected) => {
    const decoded = decodeWavBytes(bytes);
    expect(decoded.channels.map((channel) => Array.from(channel))).toEqual(expected);
  });

  it("accepts an ArrayBuffer and a view that starts inside a larger buffer", () => {
    const file = riff([chunk("fmt ", fmt({})), chunk("data", pcm16(16384, -8192))]);
    const shifted = new Uint8Array(file.length + 3);
    shifted.set(file, 3);
    for (const input of [file.slice().buffer, shifted.subarray(3)]) {
      expect(Array.from(decodeWavBytes(input).channels[0])).toEqual([0.5, -0.25]);
    }
  });

  it.each([
    [
      "no RIFF header",
      new Uint8Array(ascii("RIFF\0\0\0\0WAV")),
      "The file is not a valid RIFF WAV container.",
    ],
    [
      "RIFF without WAVE",
      new Uint8Array([...ascii("RIFF"), ...u32(4), ...ascii("AVI ")]),
      "The file is not a valid RIFF WAV container.",
    ],
    [
      "a data chunk longer than the file",
      riff([chunk("fmt ", fmt({})), chunk("data", pcm16(1, 2), 6)]),
      "The WAV file contains a truncated chunk.",
    ],
    ["no data chunk", riff([chunk("fmt ", fmt({}))]), "The WAV fmt and data chunks are required."],
    ["no fmt chunk", riff([chunk("data", pcm16(1))]), "The WAV fmt and data chunks are required."],
    [
      "only a short fmt chunk",
      riff([chunk("fmt ", fmt({}).slice(0, 14)), chunk("data", pcm16(1))]),
      "The WAV fmt and data chunks are required.",
    ],
    [
      "format 0",
      riff([chunk("fmt ", fmt({ tag: 0 })), chunk("data", pcm16(1))]),
      "Unsupported WAV format 0. Use PCM or IEEE Float WAV.",
    ],
    [
      "ADPCM",
      riff([chunk("fmt ", fmt({ tag: 2 })), chunk("data", pcm16(1))]),
      "Unsupported WAV format 2. Use PCM or IEEE Float WAV.",
    ],
    [
      "an extensible header shorter than 40 bytes",
      riff([chunk("fmt ", [...fmt({ tag: 0xfffe }), ...u16(0)]), chunk("data", pcm16(1))]),
      "Unsupported WAV format 65534. Use PCM or IEEE Float WAV.",
    ],
    [
      "an extensible header naming A-law",
      riff([chunk("fmt ", extensibleFmt({}, 6)), chunk("data", pcm16(1))]),
      "Unsupported WAV format 6. Use PCM or IEEE Float WAV.",
    ],
    [
      "no channels",
      riff([chunk("fmt ", fmt({ channels: 0, blockAlign: 2 })), chunk("data", pcm16(1))]),
      "The WAV metadata is incomplete.",
    ],
    [
      "a sample rate of 0",
      riff([chunk("fmt ", fmt({ sampleRate: 0 })), chunk("data", pcm16(1))]),
      "The WAV metadata is incomplete.",
    ],
    [
      "a block alignment of 0",
      riff([chunk("fmt ", fmt({ blockAlign: 0 })), chunk("data", pcm16(1))]),
      "The WAV metadata is incomplete.",
    ],
    [
      "0 bits per sample",
      riff([chunk("fmt ", fmt({ bits: 0, blockAlign: 2 })), chunk("data", pcm16(1))]),
      "The WAV metadata is incomplete.",
    ],
    [
      "16-bit mono with a block alignment of 1",
      riff([chunk("fmt ", fmt({ blockAlign: 1 })), chunk("data", pcm16(1))]),
      "The WAV sample alignment is invalid.",
    ],
    [
      "12-bit PCM",
      riff([chunk("fmt ", fmt({ bits: 12 })), chunk("data", pcm16(1))]),
      "Unsupported 12-bit PCM depth.",
    ],
    [
      "24-bit float",
      riff([chunk("fmt ", fmt({ tag: 3, bits: 24 })), chunk("data", [0, 0, 0])]),
      "Unsupported 24-bit depth for this WAV format.",
    ],
  ])("rejects %s", (_, bytes, message) => {
    expect(() => decodeWavBytes(bytes)).toThrow(new Error(message));
  });
});

describe("encodeWav16", () => {
  it.each([
    [1, 32767],
    [-1, -32768],
    [2, 32767],
    [-2, -32768],
    [-1 / 65536, 0],
    [1 / 65536, 0],
    [0.5, 16384],
    [-0.5, -16384],
    [0.25, 8192],
    [32767 / 32768, 32767],
    [-0.99999, -32767],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 32767],
  ])("writes %d as %d", (sample, expected) => {
    const bytes = encodeWav16([new Float32Array([sample])], 8000);
    expect(new DataView(bytes.buffer).getInt16(44, true)).toBe(expected);
  });

  it("writes a file that Python's wave module reads back, short channels padded with 0", () => {
    const left = new Float32Array([0.5, -0.5, 1, -1]);
    const middle = new Float32Array([0.25]);
    const right = new Float32Array([-0.25, 0.75, 0, 0.125, 0.9]); // longer: cut to 4 frames
    const bytes = encodeWav16([left, middle, right], 384000);
    const path = join(directory, "encoded.wav");
    writeFileSync(path, bytes);

    const read = JSON.parse(execFileSync(PYTHON, ["-c", READ_SCRIPT, path], { encoding: "utf8" }));

    expect(bytes.length).toBe(44 + 4 * 3 * 2);
    expect(read).toEqual({
      channels: 3,
      width: 2,
      rate: 384000,
      frames: 4,
      samples: [16384, 8192, -8192, -16384, 0, 24576, 32767, 0, 0, -32768, 0, 4096],
    });
    expect(decodeWavBytes(bytes).metadata).toEqual({
      audioFormat: 1,
      channels: 3,
      sampleRate: 384000,
      byteRate: 384000 * 6,
      blockAlign: 6,
      bitsPerSample: 16,
    });
  });

  it("writes an empty mono file for an empty channel list", () => {
    const bytes = encodeWav16([], 48000);
    expect(bytes.length).toBe(44);
    const decoded = decodeWavBytes(bytes);
    expect(decoded.metadata.channels).toBe(1);
    expect(decoded.metadata.byteRate).toBe(96000);
    expect(decoded.channels).toEqual([new Float32Array(0)]);
    expect(new DataView(bytes.buffer).getUint32(4, true)).toBe(36);
  });
});

describe("encodeWav", () => {
  it("gives back every 16-bit value it read, so saving an untouched file changes nothing", () => {
    const values = new Int16Array(65536);
    for (let i = 0; i < values.length; i += 1) values[i] = i - 32768;
    const decoded = decodeWavBytes(
      encodeWav16([Float32Array.from(values, (v) => v / 32768)], 8000),
    );
    const again = encodeWav16(decoded.channels, 8000);
    expect(new Int16Array(again.buffer.slice(44))).toEqual(values);
  });

  // Each depth: values as the reader produces them come back unchanged; full scale and beyond.
  it.each([
    {
      audioFormat: 1,
      bits: 8,
      samples: [-1, -0.5, 0, 127 / 128, 2],
      expected: [-1, -0.5, 0, 127 / 128, 127 / 128],
    },
    {
      audioFormat: 1,
      bits: 16,
      samples: [-1, 1 / 32768, 1, -3],
      expected: [-1, 1 / 32768, 32767 / 32768, -1],
    },
    {
      audioFormat: 1,
      bits: 24,
      samples: [-1, -1 / 8388608, 0.25, 1.5],
      expected: [-1, -1 / 8388608, 0.25, 8388607 / 8388608],
    },
    { audioFormat: 1, bits: 32, samples: [-1, 0.5, -0.125, 1], expected: [-1, 0.5, -0.125, 1] },
    {
      audioFormat: 3,
      bits: 32,
      samples: [-1.5, 0.1, 2.5],
      expected: [-1.5, Math.fround(0.1), 2.5],
    },
    {
      audioFormat: 3,
      bits: 64,
      samples: [-1.5, 0.1, 2.5],
      expected: [-1.5, Math.fround(0.1), 2.5],
    },
  ])("format $audioFormat, $bits bits", ({ audioFormat, bits, samples, expected }) => {
    const left = Float32Array.from(samples);
    const right = Float32Array.from(samples, (v) => -v);
    const bytes = encodeWav([left, right], 96000, { audioFormat, bitsPerSample: bits });
    const decoded = decodeWavBytes(bytes);
    expect(decoded.metadata).toEqual({
      audioFormat,
      channels: 2,
      sampleRate: 96000,
      byteRate: 96000 * 2 * (bits / 8),
      blockAlign: 2 * (bits / 8),
      bitsPerSample: bits,
    });
    expect(Array.from(decoded.channels[0])).toEqual(expected.map(Math.fround));
    expect(decoded.channels[1].length).toBe(samples.length);
  });

  it("pads a short channel with the depth's silence (128 for 8-bit)", () => {
    const bytes = encodeWav([new Float32Array([0.5, 0.5]), new Float32Array(0)], 8000, {
      audioFormat: 1,
      bitsPerSample: 8,
    });
    expect(Array.from(bytes.subarray(44))).toEqual([192, 128, 192, 128]);
  });
});
