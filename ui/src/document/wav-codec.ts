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

/** The sample encodings the encoder writes: integer PCM of 8 to 32 bits, or float of 32 or 64. */
export interface WavSampleFormat {
  readonly audioFormat: number;
  readonly bitsPerSample: number;
}

export const PCM16_FORMAT: WavSampleFormat = { audioFormat: FORMAT_PCM, bitsPerSample: 16 };

/** The file's own encoding when the encoder can write it, else 16-bit PCM. */
export function writableSampleFormat(format: WavSampleFormat | null | undefined): WavSampleFormat {
  if (format === null || format === undefined) return PCM16_FORMAT;
  const { audioFormat, bitsPerSample } = format;
  if (audioFormat === FORMAT_PCM && [8, 16, 24, 32].includes(bitsPerSample)) {
    return { audioFormat, bitsPerSample };
  }
  if (audioFormat === FORMAT_FLOAT && (bitsPerSample === 32 || bitsPerSample === 64)) {
    return { audioFormat, bitsPerSample };
  }
  return PCM16_FORMAT;
}

export const WAV_HEADER_BYTES = 44;
const LARGEST_RIFF_DATA = 0xffffffff - 36;

/**
 * Full-scale integer of a PCM depth, truncated toward zero and clamped: the reader divides by
 * 2^(bits − 1), so multiplying by the same power gives back every value it read, and 1.0 lands
 * on the largest positive code.
 */
function toPcm(sample: number, scale: number): number {
  if (Number.isNaN(sample)) return 0;
  const clamped = sample < -1 ? -1 : sample > 1 ? 1 : sample;
  return Math.max(-scale, Math.min(scale - 1, Math.trunc(clamped * scale)));
}

type SampleWriter = (view: DataView, offset: number, sample: number) => void;

function sampleWriter(format: WavSampleFormat): SampleWriter {
  if (format.audioFormat === FORMAT_FLOAT) {
    // Float files keep values beyond full scale, as the readers do.
    return format.bitsPerSample === 64
      ? (view, offset, sample) => view.setFloat64(offset, sample, true)
      : (view, offset, sample) => view.setFloat32(offset, sample, true);
  }
  switch (format.bitsPerSample) {
    case 8:
      return (view, offset, sample) => view.setUint8(offset, toPcm(sample, 128) + 128);
    case 24:
      return (view, offset, sample) => {
        const value = toPcm(sample, 8388608);
        view.setUint16(offset, value & 0xffff, true);
        view.setInt8(offset + 2, value >> 16);
      };
    case 32:
      return (view, offset, sample) => view.setInt32(offset, toPcm(sample, 2147483648), true);
    default:
      return (view, offset, sample) => view.setInt16(offset, toPcm(sample, 32768), true);
  }
}

/** The 44-byte header of a WAV file of `frames` frames; throws when RIFF cannot hold them. */
export function encodeWavHeader(
  format: WavSampleFormat,
  channelCount: number,
  sampleRate: number,
  frames: number,
): Uint8Array<ArrayBuffer> {
  const bytesPerSample = Math.ceil(format.bitsPerSample / 8);
  const blockAlign = channelCount * bytesPerSample;
  const dataBytes = frames * blockAlign;
  if (dataBytes > LARGEST_RIFF_DATA) throw new Error("The WAV data exceeds 4 GiB.");
  const bytes = new Uint8Array(WAV_HEADER_BYTES);
  const view = new DataView(bytes.buffer);
  const writeText = (offset: number, text: string) => {
    for (let i = 0; i < text.length; i += 1) bytes[offset + i] = text.charCodeAt(i);
  };
  writeText(0, "RIFF");
  view.setUint32(4, 36 + dataBytes, true);
  writeText(8, "WAVE");
  writeText(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, format.audioFormat, true);
  view.setUint16(22, channelCount, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * blockAlign, true);
  view.setUint16(32, blockAlign, true);
  view.setUint16(34, format.bitsPerSample, true);
  writeText(36, "data");
  view.setUint32(40, dataBytes, true);
  return bytes;
}

/**
 * The interleaved sample bytes of `channels` (frame by frame, channels in order). The first
 * channel sets the frame count: a shorter channel contributes silence, a longer one is cut.
 */
export function encodeWavFrames(
  channels: readonly ArrayLike<number>[],
  format: WavSampleFormat,
): Uint8Array<ArrayBuffer> {
  const channelCount = Math.max(1, channels.length);
  const frames = channels.length > 0 ? channels[0].length : 0;
  const bytesPerSample = Math.ceil(format.bitsPerSample / 8);
  const blockAlign = channelCount * bytesPerSample;
  const bytes = new Uint8Array(frames * blockAlign);
  if (format.audioFormat === FORMAT_PCM && format.bitsPerSample === 8) bytes.fill(128);
  const view = new DataView(bytes.buffer);
  const write = sampleWriter(format);
  channels.forEach((samples, c) => {
    const available = Math.min(frames, samples.length);
    let offset = c * bytesPerSample;
    for (let f = 0; f < available; f += 1, offset += blockAlign) write(view, offset, samples[f]);
  });
  return bytes;
}

/** A complete WAV file of the channels in the given encoding. No channel: an empty mono file. */
export function encodeWav(
  channels: readonly ArrayLike<number>[],
  sampleRate: number,
  format: WavSampleFormat,
): Uint8Array<ArrayBuffer> {
  const frames = channels.length > 0 ? channels[0].length : 0;
  const header = encodeWavHeader(format, Math.max(1, channels.length), sampleRate, frames);
  const data = encodeWavFrames(channels, format);
  const bytes = new Uint8Array(header.length + data.length);
  bytes.set(header);
  bytes.set(data, header.length);
  return bytes;
}

/** The channels as a file in the given encoding holds them: each sample encoded and decoded. */
export function asWritten(
  channels: readonly Float32Array[],
  format: WavSampleFormat,
): Float32Array[] {
  return decodeWavBytes(encodeWav(channels, 1, format)).channels;
}

/** A complete 16-bit PCM WAV file of the channels. */
export function encodeWav16(
  channels: readonly ArrayLike<number>[],
  sampleRate: number,
): Uint8Array<ArrayBuffer> {
  return encodeWav(channels, sampleRate, PCM16_FORMAT);
}
