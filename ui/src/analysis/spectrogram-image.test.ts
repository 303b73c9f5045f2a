import { describe, expect, it } from "vitest";
import {
  buildFrameColumnMap,
  buildFrequencyRowMap,
  levelColorIndex,
  spectrogramImageSize,
  writeSpectrogramImage,
  type SpectrogramImageParams,
} from "./spectrogram-image";
import { paletteLookupTable } from "./spectrogram-palettes";
import type { SpectrogramResult } from "../spectral/spectrogram-frames";
import type { SpectrogramTile } from "./spectrogram-types";

describe("spectrogramImageSize", () => {
  it.each([
    // display width, height, ratio, expected width, height
    [2000, 1000, 2, 1414, 707],
    [800, 600, 1, 800, 600],
    [1000, 1000, 1, 1000, 1000],
    [300.7, 200.9, 1.5, 451, 301],
    [640, 480, undefined, 640, 480],
    [0, 0, 2, 1, 1],
    [100_000, 1, 1, 100_000, 1],
    [200_000, 10, 1, 141_421, 7],
  ])("%s × %s at ratio %s gives %i × %i", (w, h, ratio, width, height) => {
    const size = spectrogramImageSize(w, h, ratio);
    expect(size).toEqual({ width, height });
    expect(size.width * size.height).toBeLessThanOrEqual(1_000_000);
  });
});

describe("levelColorIndex", () => {
  it.each([
    [-60, -90, 0],
    [-60, -60, 0],
    [-60, -30, 128],
    [-60, 0, 255],
    [-60, 6, 255],
    [-120, -120, 0],
    [-120, -60, 128],
    [-120, Number.NaN, 0],
    // A threshold at 0 dB would leave the scale without height; it acts as −1 dB.
    [0, -0.5, 128],
  ])("threshold %i dB, level %s dB: index %i", (threshold, level, index) => {
    expect(levelColorIndex(level, threshold)).toBe(index);
  });
});

describe("buildFrequencyRowMap", () => {
  it("maps a 10 to 20 kHz band from the top row down", () => {
    // 48 kHz, N = 512: 256 bins of 93.75 Hz.
    const rows = buildFrequencyRowMap(512, 100, 48_000, 10_000, 20_000);
    const binOf = (y: number) => rows.bins[y] + rows.binRatios[y];
    expect(binOf(0) * 93.75).toBeCloseTo(20_000, 6);
    expect(binOf(99) * 93.75).toBeCloseTo(10_100, 6);
    expect(rows.nextBins[0]).toBe(rows.bins[0] + 1);
    for (let y = 1; y < 100; y += 1) expect(binOf(y)).toBeLessThan(binOf(y - 1));
  });

  it("clamps frequencies outside the spectrum to the edge bins", () => {
    const rows = buildFrequencyRowMap(8, 4, 1000, -500, 1500);
    // Rows at 1500, 1000, 500 and 0 Hz; 4 bins of 125 Hz.
    expect(Array.from(rows.bins)).toEqual([3, 3, 3, 0]);
    expect(Array.from(rows.nextBins)).toEqual([3, 3, 3, 1]);
    expect(Array.from(rows.binRatios)).toEqual([0, 0, 0, 0]);
  });
});

function frames(count: number, bins: number, level: (frame: number, bin: number) => number) {
  return Array.from({ length: count }, (_, i) =>
    Float32Array.from({ length: bins }, (_, k) => level(i, k)),
  );
}

describe("buildFrameColumnMap", () => {
  it("places frames at their centres and pins columns beyond the ends", () => {
    // Frames of 200 samples every 100 from 1000: centres 1100, 1200, … 1500.
    const result: SpectrogramResult = {
      frames: frames(5, 1, () => 0),
      hopSize: 100,
      fftSize: 200,
      startSample: 1000,
    };
    // 1 Hz, columns every 50 samples from sample 1000.
    const columns = buildFrameColumnMap(result, 14, {
      viewStart: 1000,
      viewDuration: 700,
      sampleRate: 1,
    });
    expect(Array.from(columns.frameIndices)).toEqual([0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4]);
    expect(Array.from(columns.frameRatios)).toEqual([
      0, 0, 0, 0.5, 0, 0.5, 0, 0.5, 0, 0.5, 0, 0, 0, 0,
    ]);
  });
});

function pixel(buffer: Uint8ClampedArray, width: number, x: number, y: number): number[] {
  const offset = (y * width + x) * 4;
  return Array.from(buffer.subarray(offset, offset + 4));
}

function colour(palette: string, contrast: number, index: number): number[] {
  const table = paletteLookupTable(palette, contrast);
  return [...table.subarray(index * 3, index * 3 + 3), 255];
}

describe("writeSpectrogramImage", () => {
  it("interpolates between two bins and two frames", () => {
    // N = 4: bins 0 and 1 of 1 Hz at 4 Hz. Frame centres at samples 2 and 3.
    const tile: SpectrogramTile = {
      startSample: 0,
      endSample: 10,
      spectrogram: {
        frames: [Float32Array.of(-120, -60), Float32Array.of(-90, -30)],
        hopSize: 1,
        fftSize: 4,
        startSample: 0,
      },
    };
    // One row at 0.5 Hz (half way between the bins), one column at sample 2.25.
    const params: SpectrogramImageParams = {
      width: 1,
      height: 1,
      viewStart: 2.25 / 4,
      viewDuration: 1,
      sampleRate: 4,
      frequencyMin: 0,
      frequencyMax: 0.5,
      threshold: -120,
      contrast: 0,
      palette: "glacier",
    };
    const buffer = new Uint8ClampedArray(4);
    writeSpectrogramImage(buffer, [tile], params);
    // a = −90, b = −60; level = −90 × 0.75 + −60 × 0.25 = −82.5 dB.
    expect(pixel(buffer, 1, 0, 0)).toEqual(colour("glacier", 0, levelColorIndex(-82.5, -120)));
  });

  it("puts the frames of a linear sweep on their rows and columns across two tiles", () => {
    // 48 kHz, N = 256 (128 bins of 187.5 Hz), hop 128. Row y shows bin 128 − y exactly and
    // column x shows the frame centred at sample 128 + 128 x, numbered g = x.
    const sweepBin = (g: number) => 10 + g;
    const sweepFrames = (firstFrame: number, count: number) =>
      frames(count, 128, (i, k) => (k === sweepBin(firstFrame + i) ? 0 : -120));
    const tiles: SpectrogramTile[] = [
      {
        startSample: 0,
        endSample: 2048,
        spectrogram: { frames: sweepFrames(0, 17), hopSize: 128, fftSize: 256, startSample: 0 },
      },
      {
        // Frames start one FFT length before the tile: frame 0 is sweep frame 14.
        startSample: 2048,
        endSample: 4096,
        spectrogram: { frames: sweepFrames(14, 17), hopSize: 128, fftSize: 256, startSample: 1792 },
      },
    ];
    const width = 28;
    const height = 128;
    const buffer = new Uint8ClampedArray(width * height * 4);
    writeSpectrogramImage(buffer, tiles, {
      width,
      height,
      viewStart: 128 / 48_000,
      viewDuration: (width * 128) / 48_000,
      sampleRate: 48_000,
      frequencyMin: 0,
      frequencyMax: 24_000,
      threshold: -120,
      contrast: 0,
      palette: "prism",
    });
    const hot = colour("prism", 0, 255);
    const cold = colour("prism", 0, 0);
    for (let x = 0; x < width; x += 1) {
      const hotRows: number[] = [];
      for (let y = 0; y < height; y += 1) {
        const value = pixel(buffer, width, x, y);
        if (value.join() === hot.join()) hotRows.push(y);
        else expect(value).toEqual(cold);
      }
      expect(hotRows).toEqual([128 - sweepBin(x)]);
    }
  });

  it("maps each tile's rows by its own FFT size, into a buffer at any byte offset", () => {
    // Bin 1 is 0 dB, every other bin −120 dB. Four rows over 0 … 4 Hz at 8 Hz: rows stand for
    // 4, 3, 2 and 1 Hz. With N = 4 (bins of 2 Hz) they read bins 1, 1, 1 and half way between
    // 0 and 1; with N = 8 (bins of 1 Hz) bins 3, 3, 2 and 1.
    const tile = (start: number, fftSize: number): SpectrogramTile => ({
      startSample: start,
      endSample: start + 8,
      spectrogram: {
        frames: frames(16, fftSize / 2, (_i, k) => (k === 1 ? 0 : -120)),
        hopSize: 1,
        fftSize,
        startSample: start - fftSize / 2,
      },
    });
    const width = 2;
    const height = 4;
    // One byte in: the pixels cannot be written as aligned words.
    const buffer = new Uint8ClampedArray(width * height * 4 + 1).subarray(1);
    writeSpectrogramImage(buffer, [tile(0, 4), tile(8, 8)], {
      width,
      height,
      viewStart: 0,
      viewDuration: 2,
      sampleRate: 8,
      frequencyMin: 0,
      frequencyMax: 4,
      threshold: -120,
      contrast: 0,
      palette: "prism",
    });
    const column = (x: number) =>
      Array.from({ length: height }, (_, y) => pixel(buffer, width, x, y).join());
    const [hot, half, cold] = [255, levelColorIndex(-60, -120), 0].map((index) =>
      colour("prism", 0, index).join(),
    );
    expect(column(0)).toEqual([hot, hot, hot, half]);
    expect(column(1)).toEqual([cold, cold, cold, hot]);
  });

  it("writes only a span's columns, into a buffer at any byte offset", () => {
    const tile: SpectrogramTile = {
      startSample: 0,
      endSample: 8,
      spectrogram: {
        frames: frames(8, 2, (i, k) => -10 * i - 40 * k),
        hopSize: 1,
        fftSize: 4,
        startSample: -2,
      },
    };
    const params: SpectrogramImageParams = {
      width: 4,
      height: 2,
      viewStart: 0,
      viewDuration: 8,
      sampleRate: 1,
      frequencyMin: 0,
      frequencyMax: 0.5,
      threshold: -100,
      contrast: 0,
      palette: "prism",
    };
    const full = new Uint8ClampedArray(4 * 2 * 4);
    writeSpectrogramImage(full, [tile], params);
    const buffer = new Uint8ClampedArray(4 * 2 * 4 + 1).subarray(1).fill(7);
    writeSpectrogramImage(buffer, [tile], params, { start: 1, end: 3 });
    for (let y = 0; y < 2; y += 1) {
      for (let x = 0; x < 4; x += 1) {
        const inside = x >= 1 && x < 3;
        expect(pixel(buffer, 4, x, y)).toEqual(inside ? pixel(full, 4, x, y) : [7, 7, 7, 7]);
      }
    }
  });

  it("paints columns without data in the colour of −120 dB", () => {
    const tile = (start: number, end: number): SpectrogramTile => ({
      startSample: start,
      endSample: end,
      spectrogram: {
        frames: frames(200, 2, () => 0),
        hopSize: 1,
        fftSize: 4,
        startSample: start - 4,
      },
    });
    const empty: SpectrogramTile = {
      startSample: 300,
      endSample: 350,
      spectrogram: { frames: [], hopSize: 1, fftSize: 4, startSample: 296 },
    };
    // Ten columns of 40 samples: tiles cover columns 0–2 and 5–6; 3–4 fall between them,
    // 7–8 in a tile without frames, 9 past the last tile.
    const width = 10;
    const buffer = new Uint8ClampedArray(width * 2 * 4);
    writeSpectrogramImage(buffer, [tile(0, 120), tile(200, 280), empty], {
      width,
      height: 2,
      viewStart: 0,
      viewDuration: 400,
      sampleRate: 1,
      frequencyMin: 0,
      frequencyMax: 0.5,
      threshold: -60,
      contrast: 50,
      palette: "ember",
    });
    const rowColours = Array.from({ length: width }, (_, x) => pixel(buffer, width, x, 1).join());
    const full = colour("ember", 50, 255).join();
    const missing = colour("ember", 50, 0).join();
    expect(rowColours).toEqual([
      full,
      full,
      full,
      missing,
      missing,
      full,
      full,
      missing,
      missing,
      missing,
    ]);
  });

  it("writes every pixel fully opaque, with no tiles at all", () => {
    const buffer = new Uint8ClampedArray(6 * 4).fill(7);
    writeSpectrogramImage(buffer, [], {
      width: 3,
      height: 2,
      viewStart: 0,
      viewDuration: 1,
      sampleRate: 10,
      frequencyMin: 0,
      frequencyMax: 5,
      threshold: -120,
      contrast: 0,
      palette: "solar",
    });
    for (let i = 0; i < 6; i += 1)
      expect(pixel(buffer, 3, i % 3, Math.floor(i / 3))).toEqual([0, 0, 0, 255]);
  });
});
