import { describe, expect, it } from "vitest";
import { decodeSampleRangeResponse } from "./sample-range-response";

interface HeaderFields {
  magic?: string;
  headerLength?: number;
  channels: number;
  sampleRate: number;
  /** Low and high 32-bit words of the u64 fields. */
  start: [number, number];
  count: [number, number];
}

/** A response as the core writes it, placed `padding` bytes into a larger buffer. */
function response(fields: HeaderFields, samples: number[][] = [], padding = 0): Uint8Array {
  const headerLength = fields.headerLength ?? 32;
  const frames = samples[0]?.length ?? 0;
  const total = Math.max(32, headerLength) + 4 * frames * samples.length;
  const bytes = new Uint8Array(padding + total).subarray(padding);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const magic = fields.magic ?? "VLR1";
  for (let i = 0; i < 4; i += 1) bytes[i] = magic.charCodeAt(i);
  view.setUint32(4, headerLength, true);
  view.setUint32(8, fields.channels, true);
  view.setUint32(12, fields.sampleRate, true);
  view.setUint32(16, fields.start[0], true);
  view.setUint32(20, fields.start[1], true);
  view.setUint32(24, fields.count[0], true);
  view.setUint32(28, fields.count[1], true);
  samples.forEach((channel, c) =>
    channel.forEach((value, f) =>
      view.setFloat32(headerLength + 4 * (c * frames + f), value, true),
    ),
  );
  return bytes;
}

const STEREO = [
  [0.5, -1, 0.1, 3.25e-20],
  [-0.75, 1e30, -0.3, 0],
];
const stereoFields: HeaderFields = {
  channels: 2,
  sampleRate: 4,
  start: [0, 1], // 2^32: exercises the high word
  count: [4, 0],
};

function expectStereo(decoded: ReturnType<typeof decodeSampleRangeResponse>): void {
  expect(decoded.sampleCount).toBe(4);
  expect(decoded.startSample).toBe(2 ** 32);
  expect(decoded.duration).toBe(1);
  expect(decoded.channels.map((channel) => Array.from(channel))).toEqual(
    STEREO.map((channel) => channel.map(Math.fround)),
  );
}

describe("decodeSampleRangeResponse", () => {
  it.each([
    ["an ArrayBuffer", () => response(stereoFields, STEREO).slice().buffer, true],
    ["a byte view at offset 0", () => response(stereoFields, STEREO), true],
    ["a byte view at an aligned offset", () => response(stereoFields, STEREO, 8), true],
    ["a byte view at an odd offset", () => response(stereoFields, STEREO, 1), false],
    ["a byte view at offset 2", () => response(stereoFields, STEREO, 2), false],
    ["a plain array of bytes", () => Array.from(response(stereoFields, STEREO)), true],
  ])("decodes %s", (_, makeInput, viewsInput) => {
    const input = makeInput();
    const decoded = decodeSampleRangeResponse(input);
    expectStereo(decoded);
    if (input instanceof Uint8Array || input instanceof ArrayBuffer) {
      const buffer = input instanceof Uint8Array ? input.buffer : input;
      for (const channel of decoded.channels) {
        expect(channel.buffer === buffer).toBe(viewsInput);
      }
    }
  });

  it("copied channels do not follow later changes of the received bytes", () => {
    const input = response(stereoFields, STEREO, 3);
    const decoded = decodeSampleRangeResponse(input);
    input.fill(0);
    expectStereo(decoded);
  });

  it("reads samples after a header longer than 32 bytes", () => {
    const decoded = decodeSampleRangeResponse(
      response({ ...stereoFields, headerLength: 40 }, STEREO),
    );
    expectStereo(decoded);
  });

  it("decodes an empty range into empty channels", () => {
    const decoded = decodeSampleRangeResponse(
      response({ channels: 3, sampleRate: 48000, start: [1000, 0], count: [0, 0] }),
    );
    expect(decoded.channels.map((channel) => channel.length)).toEqual([0, 0, 0]);
    expect(decoded).toMatchObject({ sampleCount: 0, startSample: 1000, duration: 0 });
  });

  it("accepts a start of exactly 2^53 − 1", () => {
    const decoded = decodeSampleRangeResponse(
      response({ channels: 1, sampleRate: 1, start: [0xffffffff, 0x1fffff], count: [0, 0] }),
    );
    expect(decoded.startSample).toBe(Number.MAX_SAFE_INTEGER);
  });

  const valid = () =>
    response({ channels: 1, sampleRate: 8000, start: [0, 0], count: [2, 0] }, [[1, 2]]);
  /** The valid 40-byte response with one 32-bit header word replaced. */
  const patched = (offset: number, value: number) => {
    const bytes = valid();
    new DataView(bytes.buffer).setUint32(offset, value, true);
    return bytes;
  };
  it.each([
    ["31 bytes", valid().slice(0, 31), "The binary WAV response is truncated."],
    ["no bytes", new Uint8Array(0), "The binary WAV response is truncated."],
    ["another magic", patched(0, 0x32524c56), "The binary WAV response is invalid."],
    [
      "a start above 2^53 − 1",
      patched(20, 0x200000),
      "The binary WAV range exceeds JavaScript numeric precision.",
    ],
    [
      "a count above 2^53 − 1",
      patched(28, 0xffffffff),
      "The binary WAV range exceeds JavaScript numeric precision.",
    ],
    ["a header length below 32", patched(4, 28), "The binary WAV response is inconsistent."],
    ["no channels", patched(8, 0), "The binary WAV response is inconsistent."],
    ["a sample rate of 0", patched(12, 0), "The binary WAV response is inconsistent."],
    ["one sample byte missing", valid().slice(0, 39), "The binary WAV response is inconsistent."],
    ["more channels than bytes", patched(8, 2), "The binary WAV response is inconsistent."],
    ["a header longer than the bytes", patched(4, 36), "The binary WAV response is inconsistent."],
  ])("rejects %s", (_, input, message) => {
    expect(() => decodeSampleRangeResponse(input)).toThrow(new Error(message));
  });
});
