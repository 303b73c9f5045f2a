// Turns a lane's tiles into the RGBA pixels of one spectrogram image: pixel size with its cap,
// row and column maps, bilinear levels and palette colours, written in one pass into a plain
// buffer. Putting the buffer on a canvas is left to the drawing layer.
import { paletteLookupTable } from "./spectrogram-palettes";
import type { SpectrogramResult } from "../spectral/spectrogram-frames";
import type { SpectrogramTile } from "./spectrogram-types";

/** Most pixels an on-screen spectrogram image may have; larger areas are drawn smaller and stretched. */
export const MAX_SPECTROGRAM_PIXELS = 1_000_000;
/** Level of missing data: no tile, no frame, no bin. */
export const MISSING_LEVEL_DB = -120;

export interface PixelSize {
  readonly width: number;
  readonly height: number;
}

/** Pixel size of a canvas shown at a displayed size on a screen of the given density. */
export function canvasPixelSize(
  displayWidth: number,
  displayHeight: number,
  devicePixelRatio: number | undefined,
): PixelSize {
  const ratio = devicePixelRatio !== undefined && devicePixelRatio > 0 ? devicePixelRatio : 1;
  return {
    width: Math.max(1, Math.floor(displayWidth * ratio)),
    height: Math.max(1, Math.floor(displayHeight * ratio)),
  };
}

/** Like `canvasPixelSize`, capped at one million pixels with the aspect kept. */
export function spectrogramImageSize(
  displayWidth: number,
  displayHeight: number,
  devicePixelRatio: number | undefined,
): PixelSize {
  const { width, height } = canvasPixelSize(displayWidth, displayHeight, devicePixelRatio);
  if (width * height <= MAX_SPECTROGRAM_PIXELS) return { width, height };
  const scale = Math.sqrt(MAX_SPECTROGRAM_PIXELS / (width * height));
  return {
    width: Math.max(1, Math.floor(width * scale)),
    height: Math.max(1, Math.floor(height * scale)),
  };
}

/** The threshold used for colours: kept below 0 dB, where the scale would have no height. */
function colorFloor(thresholdDb: number): number {
  return Math.min(-1, thresholdDb);
}

/** Table index of a level already scaled so that the floor is 0 and 0 dB is 255; NaN gives 0. */
function scaledColorIndex(scaled: number): number {
  if (!(scaled > 0)) return 0;
  // Math.round for the positive values left.
  return scaled >= 255 ? 255 : (scaled + 0.5) | 0;
}

/** Index into the palette table for a level: the threshold maps to 0 and 0 dB to 255. */
export function levelColorIndex(levelDb: number, thresholdDb: number): number {
  const floor = colorFloor(thresholdDb);
  return scaledColorIndex((levelDb - floor) * (255 / -floor));
}

/** For each row: the lower bin, the upper bin and the weight of the upper one. */
export interface FrequencyRowMap {
  readonly bins: Int32Array;
  readonly nextBins: Int32Array;
  readonly binRatios: Float64Array;
}

/** Rows stand for the frequency at their top edge, row 0 being `frequencyMax`. */
export function buildFrequencyRowMap(
  fftSize: number,
  height: number,
  sampleRate: number,
  frequencyMin: number,
  frequencyMax: number,
): FrequencyRowMap {
  const binCount = Math.max(1, Math.floor(fftSize / 2));
  const nyquist = Math.max(Number.EPSILON, sampleRate / 2);
  const bins = new Int32Array(height);
  const nextBins = new Int32Array(height);
  const binRatios = new Float64Array(height);
  for (let y = 0; y < height; y += 1) {
    const frequency = frequencyMax - (y / height) * (frequencyMax - frequencyMin);
    const exact = Math.min(binCount - 1, Math.max(0, (frequency / nyquist) * binCount));
    const lower = Math.floor(exact);
    bins[y] = lower;
    nextBins[y] = Math.min(binCount - 1, lower + 1);
    binRatios[y] = exact - lower;
  }
  return { bins, nextBins, binRatios };
}

/** For each column: the earlier frame and the weight of the later one. */
export interface FrameColumnMap {
  readonly frameIndices: Int32Array;
  readonly frameRatios: Float64Array;
}

export interface ImageView {
  readonly viewStart: number;
  readonly viewDuration: number;
  readonly sampleRate: number;
}

/** Sample position of column x's left edge. */
function columnSample(x: number, width: number, view: ImageView): number {
  return (view.viewStart + (x / width) * view.viewDuration) * view.sampleRate;
}

/** Frames are placed at their centres; columns before the first or after the last are pinned. */
export function buildFrameColumnMap(
  result: SpectrogramResult,
  width: number,
  view: ImageView,
): FrameColumnMap {
  const frameIndices = new Int32Array(width);
  const frameRatios = new Float64Array(width);
  const lastFrame = Math.max(0, result.frames.length - 1);
  const hop = Math.max(Number.EPSILON, result.hopSize);
  for (let x = 0; x < width; x += 1) {
    const exact = (columnSample(x, width, view) - result.startSample - result.fftSize / 2) / hop;
    const q = Math.min(lastFrame, Math.max(0, exact));
    const index = Math.floor(q);
    frameIndices[x] = index;
    frameRatios[x] = q - index;
  }
  return { frameIndices, frameRatios };
}

export interface SpectrogramImageParams extends ImageView {
  readonly width: number;
  readonly height: number;
  readonly frequencyMin: number;
  readonly frequencyMax: number;
  readonly threshold: number;
  readonly contrast: number;
  readonly palette: string;
}

/** Columns drawn together, row by row. */
const COLUMN_BLOCK = 32;

/** The columns sharing one row map, with each column's two frames and the later one's weight. */
interface ColumnGroup {
  readonly rows: FrequencyRowMap;
  readonly columns: number[];
}

// Pixels are written as one 32-bit word each; the byte order of the word decides where red goes.
const LITTLE_ENDIAN = new Uint8Array(Uint32Array.of(1).buffer)[0] === 1;

function packedTable(table: Uint8Array): Uint32Array {
  const packed = new Uint32Array(256);
  for (let p = 0; p < 256; p += 1) {
    const [r, g, b] = [table[p * 3], table[p * 3 + 1], table[p * 3 + 2]];
    packed[p] = LITTLE_ENDIAN
      ? ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0
      : ((r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
  }
  return packed;
}

const packedTables = new WeakMap<Uint8Array, Uint32Array>();

function packedLookupTable(paletteKey: string, contrast: number): Uint32Array {
  const table = paletteLookupTable(paletteKey, contrast);
  let packed = packedTables.get(table);
  if (packed === undefined) {
    packed = packedTable(table);
    packedTables.set(table, packed);
  }
  return packed;
}

/** The target as 32-bit pixels, sharing its memory when it is aligned. */
function pixelWords(target: Uint8ClampedArray, count: number): Uint32Array | null {
  return target.byteOffset % 4 === 0
    ? new Uint32Array(target.buffer, target.byteOffset, count)
    : null;
}

/** A copy of the target as 32-bit pixels, for a target whose memory is not aligned. */
function copiedPixelWords(target: Uint8ClampedArray, count: number): Uint32Array {
  const words = new Uint32Array(count);
  new Uint8Array(words.buffer).set(target.subarray(0, count * 4));
  return words;
}

/** A half-open run of image columns, `start` ≤ x < `end`. */
export interface ColumnSpan {
  readonly start: number;
  readonly end: number;
}

/**
 * For each column of the span, the tile whose own span holds the column's left edge, or null.
 * A column's pixels depend only on the drawing parameters and this tile, so two drawings with
 * the same parameters differ exactly in the columns whose tile differs. `tiles` must be sorted
 * by `startSample`.
 */
export function columnTiles(
  tiles: readonly SpectrogramTile[],
  params: Pick<SpectrogramImageParams, "width" | keyof ImageView>,
  span: ColumnSpan = { start: 0, end: params.width },
): (SpectrogramTile | null)[] {
  const found: (SpectrogramTile | null)[] = [];
  let current = 0;
  for (let x = span.start; x < span.end; x += 1) {
    if (tiles.length === 0) {
      found.push(null);
      continue;
    }
    const sample = columnSample(x, params.width, params);
    // Samples grow with x, so the walk only moves forward; where it stops depends on the
    // sample alone, whichever column the span starts at.
    while (sample >= tiles[current].endSample && current + 1 < tiles.length) current += 1;
    const tile = tiles[current];
    found.push(sample < tile.startSample || sample >= tile.endSample ? null : tile);
  }
  return found;
}

/**
 * Writes every pixel of the columns in `span` (all of them by default) of a `width` × `height`
 * RGBA image, fully opaque, leaving the other columns as they are. `tiles` must be sorted by
 * `startSample`; columns that fall outside every tile take the colour of −120 dB.
 */
export function writeSpectrogramImage(
  target: Uint8ClampedArray,
  tiles: readonly SpectrogramTile[],
  params: SpectrogramImageParams,
  span: ColumnSpan = { start: 0, end: params.width },
): void {
  const { width, height, threshold } = params;
  const table = packedLookupTable(params.palette, params.contrast);
  const count = width * height;
  const aligned = pixelWords(target, count);
  const pixels = aligned ?? copiedPixelWords(target, count);

  // Per column with data: its two frames and the later one's weight; columns grouped by row map.
  const earlier: Float32Array[] = [];
  const later: Float32Array[] = [];
  const frameWeights = new Float64Array(width);
  const groups = new Map<number, ColumnGroup>();
  const columnMaps = new Map<SpectrogramTile, FrameColumnMap>();

  const found = columnTiles(tiles, params, span);
  for (let x = span.start; x < span.end; x += 1) {
    const tile = found[x - span.start];
    if (tile === null) continue;
    const result = tile.spectrogram;
    if (result.frames.length === 0) continue;
    let columns = columnMaps.get(tile);
    if (columns === undefined) {
      columns = buildFrameColumnMap(result, width, params);
      columnMaps.set(tile, columns);
    }
    const index = columns.frameIndices[x];
    const first = result.frames[index];
    const second = result.frames[Math.min(result.frames.length - 1, index + 1)];
    // A frame without all its bins counts as missing, as a read past its end would.
    const binCount = Math.max(1, Math.floor(result.fftSize / 2));
    if (first.length < binCount || second.length < binCount) continue;
    let group = groups.get(result.fftSize);
    if (group === undefined) {
      const rows = buildFrequencyRowMap(
        result.fftSize,
        height,
        params.sampleRate,
        params.frequencyMin,
        params.frequencyMax,
      );
      group = { rows, columns: [] };
      groups.set(result.fftSize, group);
    }
    earlier[x] = first;
    later[x] = second;
    frameWeights[x] = columns.frameRatios[x];
    group.columns.push(x);
  }

  const missing = table[levelColorIndex(MISSING_LEVEL_DB, threshold)];
  for (let rowStart = 0; rowStart < count; rowStart += width) {
    pixels.fill(missing, rowStart + span.start, rowStart + span.end);
  }
  const floor = colorFloor(threshold);
  const scale = 255 / -floor;
  for (const { rows, columns } of groups.values()) {
    const { bins, nextBins, binRatios } = rows;
    // Blocks of columns keep the frames being read, and the pixels being written, in the cache.
    for (let blockStart = 0; blockStart < columns.length; blockStart += COLUMN_BLOCK) {
      const blockEnd = Math.min(columns.length, blockStart + COLUMN_BLOCK);
      for (let y = 0; y < height; y += 1) {
        const bin = bins[y];
        const next = nextBins[y];
        const rho = binRatios[y];
        const keep = 1 - rho;
        const rowStart = y * width;
        for (let k = blockStart; k < blockEnd; k += 1) {
          const x = columns[k];
          const f0 = earlier[x];
          const f1 = later[x];
          const tau = frameWeights[x];
          const a = f0[bin] * keep + f0[next] * rho;
          const b = f1[bin] * keep + f1[next] * rho;
          // scaledColorIndex, written out: as a call it costs this loop nearly half its time.
          const v = (a * (1 - tau) + b * tau - floor) * scale;
          pixels[rowStart + x] = table[v > 0 ? (v >= 255 ? 255 : (v + 0.5) | 0) : 0];
        }
      }
    }
  }
  if (aligned === null) target.set(new Uint8ClampedArray(pixels.buffer, 0, count * 4));
}
