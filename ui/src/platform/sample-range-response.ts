// Reads the core's binary sample-range answer ("VLR1" header, then 32-bit floats channel by channel).
// It only decodes bytes already received; asking the core for a range is the bridge's business.

export interface SampleRangeResponse {
  /** One array of `sampleCount` samples per channel. */
  channels: Float32Array[];
  /** sampleCount ÷ the file's declared sample rate, in seconds. */
  duration: number;
  sampleCount: number;
  startSample: number;
}

export type SampleRangeBytes = ArrayBuffer | Uint8Array | readonly number[];

const MAGIC = [0x56, 0x4c, 0x52, 0x31]; // "VLR1"
const MIN_HEADER_LENGTH = 32;
// The high word of a u64 must stay below 2^21 for the value to fit in 2^53 − 1.
const MAX_SAFE_HIGH_WORD = 0x1fffff;

const hostIsLittleEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

function asBytes(input: SampleRangeBytes): Uint8Array {
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  return Uint8Array.from(input);
}

function readU64(view: DataView, offset: number): number {
  const low = view.getUint32(offset, true);
  const high = view.getUint32(offset + 4, true);
  if (high > MAX_SAFE_HIGH_WORD) {
    throw new Error("The binary WAV range exceeds JavaScript numeric precision.");
  }
  return high * 0x1_0000_0000 + low;
}

/**
 * Decodes a sample-range answer. The channel arrays are views on the received memory when the
 * samples start on a 4-byte boundary of it (the usual case); otherwise they are copied out.
 * Throws an Error carrying the user-facing text when the bytes are not a valid answer.
 */
export function decodeSampleRangeResponse(input: SampleRangeBytes): SampleRangeResponse {
  const bytes = asBytes(input);
  if (bytes.byteLength < MIN_HEADER_LENGTH) {
    throw new Error("The binary WAV response is truncated.");
  }
  if (MAGIC.some((letter, index) => bytes[index] !== letter)) {
    throw new Error("The binary WAV response is invalid.");
  }

  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const headerLength = view.getUint32(4, true);
  const channelCount = view.getUint32(8, true);
  const sampleRate = view.getUint32(12, true);
  const startSample = readU64(view, 16);
  const sampleCount = readU64(view, 24);

  if (
    headerLength < MIN_HEADER_LENGTH ||
    channelCount === 0 ||
    sampleRate === 0 ||
    bytes.byteLength < headerLength + channelCount * sampleCount * 4
  ) {
    throw new Error("The binary WAV response is inconsistent.");
  }

  const channelBytes = sampleCount * 4;
  const samplesOffset = bytes.byteOffset + headerLength;
  const canView = hostIsLittleEndian && samplesOffset % 4 === 0;
  const channels: Float32Array[] = [];
  for (let channel = 0; channel < channelCount; channel += 1) {
    const channelOffset = headerLength + channel * channelBytes;
    if (canView) {
      channels.push(new Float32Array(bytes.buffer, bytes.byteOffset + channelOffset, sampleCount));
    } else {
      const samples = new Float32Array(sampleCount);
      for (let frame = 0; frame < sampleCount; frame += 1) {
        samples[frame] = view.getFloat32(channelOffset + frame * 4, true);
      }
      channels.push(samples);
    }
  }

  return { channels, duration: sampleCount / sampleRate, sampleCount, startSample };
}
