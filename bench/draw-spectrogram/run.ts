// Benchmark driver: throughput of drawSpectrogram on a 1000 × 1000 image in megapixels per
// second, with the tiles the planner would ask for, computed by the spectral modules from a
// synthetic recording, against a plain loop writing the same 4,000,000 bytes through a palette
// table, timed in the same run. The canvas is a plain object: putImageData hands nothing over.

import { readFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { performance } from "node:perf_hooks";
import { drawSpectrogram, type ImagePixels } from "../../ui/src/analysis/draw-spectrogram";
import { computeSpectrogramFrames } from "../../ui/src/spectral/spectrogram-frames";
import { paletteLookupTable } from "../../ui/src/analysis/spectrogram-palettes";
import {
  computeEffectiveOverlap,
  planTiles,
  spectrogramTileLength,
} from "../../ui/src/analysis/spectrogram-plan";
import type { SpectrogramTile } from "../../ui/src/analysis/spectrogram-types";
import { decodeWavBytes } from "../../ui/src/document/wav-codec";
import {
  DEFAULT_SPECTROGRAM_SETTINGS,
  DEFAULT_UI_SETTINGS,
} from "../../ui/src/shell/settings/settings-types";

const SIZE = 1000;
const PIXELS = SIZE * SIZE;
const RUNS = 15;
const WARM_UP = 3;

interface ViewCase {
  readonly label: string;
  readonly viewStart: number;
  readonly viewDuration: number;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function timeRuns(body: () => void): number {
  for (let run = 0; run < WARM_UP; run += 1) body();
  const times: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const started = performance.now();
    body();
    times.push(performance.now() - started);
  }
  return median(times);
}

/** The tiles a plan asks for to show the view, one channel, as the workers compute them. */
function tilesFor(samples: Float32Array, sampleRate: number, view: ViewCase, overlap: number) {
  const { fftSize, windowKind } = DEFAULT_SPECTROGRAM_SETTINGS;
  const spans = planTiles(
    Math.floor(view.viewStart * sampleRate),
    Math.ceil((view.viewStart + view.viewDuration) * sampleRate),
    samples.length,
    spectrogramTileLength(fftSize, sampleRate),
  );
  return spans.map((span): SpectrogramTile => ({
    startSample: span.startSample,
    endSample: span.endSample,
    spectrogram: computeSpectrogramFrames({
      samples,
      segmentStartSample: 0,
      startSample: span.startSample,
      endSample: span.endSample,
      fftSize,
      overlap,
      windowKind,
    }),
  }));
}

function distinctColours(data: Uint8ClampedArray): number {
  const colours = new Set<number>();
  for (let i = 0; i < data.length; i += 4)
    colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
  return colours.size;
}

function main(): void {
  const file = process.argv[2];
  if (file === undefined) throw new Error("usage: run.mjs <recording.wav>");
  const decoded = decodeWavBytes(readFileSync(file));
  const samples = decoded.channels[0];
  const sampleRate = decoded.metadata.sampleRate;
  const { threshold, fftSize } = DEFAULT_SPECTROGRAM_SETTINGS;
  const { spectrogramContrast: contrast, spectrogramPalette: palette } = DEFAULT_UI_SETTINGS;

  let image: ImagePixels | null = null;
  const canvas = {
    width: 0,
    height: 0,
    getContext: () => ({
      createImageData: (width: number, height: number): ImagePixels => ({
        width,
        height,
        data: new Uint8ClampedArray(width * height * 4),
      }),
      putImageData: (drawn: ImagePixels) => {
        image = drawn;
      },
    }),
  };

  // The anchor: one table lookup per pixel from precomputed indices, four bytes written.
  const table = paletteLookupTable(palette, contrast);
  const indices = new Uint8Array(PIXELS);
  let seed = 0x2545f491;
  for (let i = 0; i < PIXELS; i += 1) {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    indices[i] = seed >>> 24;
  }
  const target = new Uint8ClampedArray(PIXELS * 4);
  const anchor = timeRuns(() => {
    for (let i = 0, offset = 0; i < PIXELS; i += 1, offset += 4) {
      const colour = indices[i] * 3;
      target[offset] = table[colour];
      target[offset + 1] = table[colour + 1];
      target[offset + 2] = table[colour + 2];
      target[offset + 3] = 255;
    }
  });

  console.log(
    `drawSpectrogram, ${SIZE} × ${SIZE} image, ${file.split("/").pop()} (${sampleRate} Hz), ` +
      `N = ${fftSize}, palette ${palette}; median of ${RUNS} runs after ${WARM_UP}`,
  );
  console.log(
    `${cpus().length} × ${cpus()[0]?.model ?? "unknown CPU"}, load average ${loadavg()[0].toFixed(1)} at start`,
  );
  console.log(
    `anchor, plain loop writing ${PIXELS * 4} bytes through the palette table: ` +
      `${anchor.toFixed(2)} ms, ${(PIXELS / 1000 / anchor).toFixed(1)} Mpx/s`,
  );
  const views: ViewCase[] = [
    { label: "5 s view", viewStart: 2, viewDuration: 5 },
    { label: "0.5 s view", viewStart: 3.2, viewDuration: 0.5 },
  ];
  for (const view of views) {
    const overlap = computeEffectiveOverlap({
      sampleRate,
      viewDuration: view.viewDuration,
      panelWidth: SIZE,
      fftSize,
      overlap: DEFAULT_SPECTROGRAM_SETTINGS.overlap,
    });
    const tiles = tilesFor(samples, sampleRate, view, overlap);
    const drawing = {
      displayWidth: SIZE,
      displayHeight: SIZE,
      devicePixelRatio: 1,
      viewStart: view.viewStart,
      viewDuration: view.viewDuration,
      sampleRate,
      frequencyMin: 0,
      frequencyMax: sampleRate / 2,
      threshold,
      contrast,
      palette,
    };
    const ms = timeRuns(() => drawSpectrogram(canvas, tiles, drawing));
    const drawn = image as ImagePixels | null;
    const frames = tiles.reduce((sum, tile) => sum + tile.spectrogram.frames.length, 0);
    console.log(
      `\n${view.label} (overlap ${overlap.toFixed(1)} %, ${tiles.length} tiles, ${frames} frames; ` +
        `${drawn === null ? 0 : distinctColours(drawn.data)} distinct colours drawn)`,
    );
    console.log(`  drawSpectrogram: ${ms.toFixed(2)} ms, ${(PIXELS / 1000 / ms).toFixed(1)} Mpx/s`);
    console.log(`  ratio drawSpectrogram time / anchor time: ${(ms / anchor).toFixed(2)}`);
  }
}

main();
