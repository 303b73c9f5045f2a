// Decodes a whole WAV file held in memory into 32-bit float channels, and encodes channels as
// 16-bit PCM WAV. Only the "fmt " and "data" chunks are read; nothing else is written.

export interface WavFormat {
  audioFormat: number;
  channels: number;
  sampleRate: number;
  byteRate: number;
  blockAlign: number;
  bitsPerSample: number;
}

export interface DecodedWav {
  metadata: WavFormat;
  channels: Float32Array[];
  /** Frames ÷ sample rate, in seconds. */
  duration: number;
}

const FORMAT_PCM = 1;
const FORMAT_FLOAT = 3;
const FORMAT_EXTENSIBLE = 0xfffe;
const EXTENSIBLE_FMT_SIZE = 40;
const PLAIN_FMT_SIZE = 16;

function fourCcAt(bytes: Uint8Array, offset: number, text: string): boolean {
  for (let i = 0; i < 4; i += 1) {
    if (bytes[offset + i] !== text.charCodeAt(i)) return false;
  }
  return true;
}

type SampleReader = (view: DataView, offset: number) => number;

function sampleReader(format: number, bits: number): SampleReader {
  if (format === FORMAT_FLOAT) {
    if (bits === 32) return (view, offset) => view.getFloat32(offset, true);
    if (bits === 64) return (view, offset) => view.getFloat64(offset, true);
    throw new Error(`Unsupported ${bits}-bit depth for this WAV format.`);
  }
  switch (bits) {
    case 8:
      return (view, offset) => (view.getUint8(offset) - 128) / 128;
    case 16:
      return (view, offset) => view.getInt16(offset, true) / 32768;
    case 24:
      return (view, offset) =>
        ((view.getInt8(offset + 2) << 16) | view.getUint16(offset, true)) / 8388608;
    case 32:
      return (view, offset) => view.getInt32(offset, true) / 2147483648;
    default:
      throw new Error(`Unsupported ${bits}-bit PCM depth.`);
  }
}

/**
 * Decodes a complete WAV file. Bytes before the RIFF header are skipped; a later "fmt " or "data"
 * chunk replaces an earlier one. Throws an Error carrying the user-facing text on failure.
 */
export function decodeWavBytes(input: Uint8Array | ArrayBuffer): DecodedWav {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const length = bytes.byteLength;

  let riffOffset = -1;
  for (let o = 0; o + 12 <= length; o += 1) {
    if (fourCcAt(bytes, o, "RIFF") && fourCcAt(bytes, o + 8, "WAVE")) {
      riffOffset = o;
      break;
    }
  }
  if (riffOffset < 0) throw new Error("The file is not a valid RIFF WAV container.");

  const riffEnd = Math.min(length, riffOffset + 8 + view.getUint32(riffOffset + 4, true));
  let format: WavFormat | null = null;
  let dataOffset = -1;
  let dataSize = 0;

  for (let header = riffOffset + 12; header + 8 <= riffEnd;) {
    const size = view.getUint32(header + 4, true);
    const start = header + 8;
    if (start + size > riffEnd) throw new Error("The WAV file contains a truncated chunk.");
    if (fourCcAt(bytes, header, "fmt ") && size >= PLAIN_FMT_SIZE) {
      const tag = view.getUint16(start, true);
      format = {
        // An extensible header names its real format in the first two bytes of the sub-format.
        audioFormat:
          size >= EXTENSIBLE_FMT_SIZE && tag === FORMAT_EXTENSIBLE
            ? view.getUint16(start + 24, true)
            : tag,
        channels: view.getUint16(start + 2, true),
        sampleRate: view.getUint32(start + 4, true),
        byteRate: view.getUint32(start + 8, true),
        blockAlign: view.getUint16(start + 12, true),
        bitsPerSample: view.getUint16(start + 14, true),
      };
    } else if (fourCcAt(bytes, header, "data")) {
      dataOffset = start;
      dataSize = size;
    }
    // Chunks are word-aligned: an odd-sized chunk is followed by one pad byte.
    header = start + size + (size % 2);
  }

  if (format === null || dataOffset < 0) {
    throw new Error("The WAV fmt and data chunks are required.");
  }
  const { audioFormat, channels, sampleRate, blockAlign, bitsPerSample } = format;
  if (audioFormat !== FORMAT_PCM && audioFormat !== FORMAT_FLOAT) {
    throw new Error(`Unsupported WAV format ${audioFormat}. Use PCM or IEEE Float WAV.`);
  }
  if (channels === 0 || sampleRate === 0 || blockAlign === 0 || bitsPerSample === 0) {
    throw new Error("The WAV metadata is incomplete.");
  }
  const bytesPerSample = Math.ceil(bitsPerSample / 8);
  if (blockAlign < bytesPerSample * channels) {
    throw new Error("The WAV sample alignment is invalid.");
  }

  const frames = Math.floor(dataSize / blockAlign);
  const decoded: Float32Array[] = [];
  for (let c = 0; c < channels; c += 1) decoded.push(new Float32Array(frames));
  if (frames > 0) {
    const read = sampleReader(audioFormat, bitsPerSample);
    for (let c = 0; c < channels; c += 1) {
      const samples = decoded[c];
      let offset = dataOffset + c * bytesPerSample;
      for (let f = 0; f < frames; f += 1, offset += blockAlign) samples[f] = read(view, offset);
    }
  }

  return { metadata: format, channels: decoded, duration: frames / sampleRate };
}

const WAV16_HEADER_BYTES = 44;

function toInt16(sample: number): number {
  const clamped = sample < -1 ? -1 : sample > 1 ? 1 : sample;
  // The asymmetric scale maps −1 to −32768 and 1 to 32767; truncation sends tiny values to 0.
  return Math.trunc(clamped < 0 ? clamped * 32768 : clamped * 32767);
}

/**
 * Encodes channels as a 16-bit PCM WAV file. The first channel sets the frame count: shorter
 * channels are padded with silence, longer ones cut. No channel at all gives an empty mono file.
 */
export function encodeWav16(
  channels: readonly ArrayLike<number>[],
  sampleRate: number,
): Uint8Array<ArrayBuffer> {
  const channelCount = Math.max(1, channels.length);
  const frames = channels.length > 0 ? channels[0].length : 0;
  const blockAlign = channelCount * 2;
  const dataBytes = frames * blockAlign;
  const bytes = new Uint8Array(WAV16_HEADER_BYTES + dataBytes);
  const view = new DataView(bytes.buffer);
  const writeText = (offset: number, text: string) => {
    for (let i = 0; i < text.length; i += 1) bytes[offset + i] = text.charCodeAt(i);
  };

  writeText(0, "RIFF");
  view.setUint32(4, 36 + dataBytes, true);
  writeText(8, "WAVE");
  writeText(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, FORMAT_PCM, true);
  view.setUint16(22, channelCount, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * blockAlign, true);
  view.setUint16(32, blockAlign, true);
  view.setUint16(34, 16, true);
  writeText(36, "data");
  view.setUint32(40, dataBytes, true);

  channels.forEach((samples, c) => {
    const available = Math.min(frames, samples.length);
    let offset = WAV16_HEADER_BYTES + c * 2;
    // Frames past a short channel's end keep the zeros the buffer was created with.
    for (let f = 0; f < available; f += 1, offset += blockAlign) {
      view.setInt16(offset, toInt16(samples[f]), true);
    }
  });
  return bytes;
}
