import { describe, expect, it } from "vitest";
import type { ImagePixels } from "../analysis/draw-spectrogram";
import type { WaveformInputs } from "../analysis/oscillogram";
import {
  drawGraphPicture,
  type ExportCanvas,
  type GraphPicture,
  type SpectrogramPicture,
  type WaveformPicture,
} from "../analysis/render-graph-for-export";
import type { SpectrogramTile } from "../analysis/spectrogram-types";
import { packPicture, unpackPicture } from "./figure-protocol";

/** The picture as the worker receives it, packed with the page given a turn between tiles. */
async function sent(picture: GraphPicture): Promise<GraphPicture> {
  const packed = await packPicture(picture, () => new Promise((resolve) => setTimeout(resolve, 0)));
  return unpackPicture(structuredClone(packed.picture, { transfer: packed.transfer }));
}

/** A tile whose frames are views into one larger buffer, past its start, as the worker makes them. */
function tile(startSample: number, frameCount: number, bins: number): SpectrogramTile {
  const shared = Float32Array.from({ length: 3 + frameCount * bins }, (_, i) => startSample + i);
  return {
    startSample,
    endSample: startSample + 64,
    spectrogram: {
      hopSize: 16,
      fftSize: bins * 2,
      startSample: startSample - 8,
      frames: Array.from({ length: frameCount }, (_, f) =>
        shared.subarray(3 + f * bins, 3 + (f + 1) * bins),
      ),
    },
  };
}

const drawing: SpectrogramPicture["drawing"] = {
  displayWidth: 40,
  displayHeight: 20,
  devicePixelRatio: 1,
  pixelSize: { width: 40, height: 20 },
  viewStart: 0,
  viewDuration: 1,
  sampleRate: 128,
  frequencyMin: 0,
  frequencyMax: 64,
  threshold: -80,
  contrast: 0,
  palette: "prism",
};

describe("spectrogram pictures sent to the figure worker", () => {
  it.each([
    { name: "tiles of several frames", tiles: [tile(0, 3, 4), tile(64, 2, 4)] },
    { name: "a tile without frames", tiles: [tile(0, 0, 4)] },
    { name: "no tile", tiles: [] },
  ])("arrive with the same frames and drawing after a transfer: $name", async ({ tiles }) => {
    const picture: SpectrogramPicture = { tiles, drawing };
    const before = tiles.map((t) => t.spectrogram.frames.map((frame) => Array.from(frame)));
    const arrived = await sent({ kind: "spectrogram", spectrogram: picture });
    if (arrived.kind !== "spectrogram") throw new Error(`a ${arrived.kind} arrived`);
    const received = arrived.spectrogram;

    expect(received.drawing).toEqual(drawing);
    expect(
      received.tiles.map((t) => ({
        ...t,
        spectrogram: { ...t.spectrogram, frames: t.spectrogram.frames.map((f) => Array.from(f)) },
      })),
    ).toEqual(
      tiles.map((t, index) => ({
        ...t,
        spectrogram: { ...t.spectrogram, frames: before[index] },
      })),
    );
    // The drawing's own tiles stay whole: only copies were handed over.
    expect(tiles.map((t) => t.spectrogram.frames.map((frame) => Array.from(frame)))).toEqual(
      before,
    );
  });
});

/** A canvas that logs every drawing call with its arguments and the style in force. */
class RecordingCanvas implements ExportCanvas<ImagePixels> {
  width = 0;
  height = 0;
  readonly log: string[] = [];

  getContext() {
    const log = this.log;
    const style = (c: { fillStyle: unknown; strokeStyle: unknown; lineWidth: number }) =>
      `${String(c.fillStyle)} ${String(c.strokeStyle)} ${c.lineWidth}`;
    return {
      fillStyle: "" as string | CanvasGradient | CanvasPattern,
      strokeStyle: "" as string | CanvasGradient | CanvasPattern,
      lineWidth: 1,
      lineCap: "butt" as CanvasLineCap,
      createImageData: (width: number, height: number): ImagePixels => ({
        width,
        height,
        data: new Uint8ClampedArray(width * height * 4),
      }),
      putImageData: () => log.push("image"),
      fillRect(...args: number[]) {
        log.push(`fillRect ${args.join(",")} ${style(this)}`);
      },
      beginPath: () => log.push("beginPath"),
      moveTo: (x: number, y: number) => log.push(`moveTo ${x},${y}`),
      lineTo: (x: number, y: number) => log.push(`lineTo ${x},${y}`),
      stroke() {
        log.push(`stroke ${style(this)}`);
      },
    };
  }
}

/** A channel of 64 held samples from document sample 100, each different, with a loud one at 140. */
const held = Float32Array.from({ length: 64 }, (_, i) => (i === 40 ? -0.9 : Math.sin(i) * 0.3));

function waveform(inputs: Partial<WaveformInputs>): WaveformPicture {
  return {
    inputs: {
      samples: held,
      channelStartSample: 100,
      sampleRate: 100,
      viewStart: 1.1,
      viewDuration: 0.4,
      width: 16,
      height: 50,
      amplitudeScale: "fixed",
      connectSamples: false,
      ...inputs,
    },
    style: {
      backgroundColor: "#fff",
      zeroLineColor: "#999",
      color: "#07c",
      showZeroLine: true,
      visualScale: 2,
    },
  };
}

function drawn(picture: GraphPicture): string[] {
  const canvas = new RecordingCanvas();
  expect(drawGraphPicture(canvas, picture)).toBe(true);
  return [`${canvas.width}x${canvas.height}`, ...canvas.log];
}

describe("oscillogram pictures sent to the figure worker", () => {
  it.each([
    { name: "a view inside the held samples", inputs: {}, sent: 40 },
    { name: "a view starting before them", inputs: { viewStart: 0.8 }, sent: 20 },
    { name: "a view running past their end", inputs: { viewStart: 1.5 }, sent: 14 },
    { name: "a view outside them", inputs: { viewStart: 2 }, sent: 0 },
    { name: "the automatic scale", inputs: { amplitudeScale: "auto" as const }, sent: 40 },
    {
      name: "connected points at high zoom",
      inputs: { connectSamples: true, amplitudeScale: "auto" as const, width: 64 },
      sent: 40,
    },
  ])(
    "draw the same strokes with only the samples in view: $name",
    async ({ inputs, sent: count }) => {
      const picture = waveform(inputs);
      const arrived = await sent({ kind: "waveform", waveform: picture });
      if (arrived.kind !== "waveform") throw new Error(`a ${arrived.kind} arrived`);

      expect(drawn(arrived)).toEqual(drawn({ kind: "waveform", waveform: picture }));
      expect(arrived.waveform.inputs.samples.length).toBe(count);
      // The channel itself stays whole: a copy of its samples went.
      expect(held.length).toBe(64);
      expect(held[40]).toBeCloseTo(-0.9);
    },
  );
});
