import { describe, expect, it } from "vitest";
import {
  drawSpectrogram,
  forgetSpectrogramPicture,
  type ImageCanvas,
  type ImageContext,
  type ImagePixels,
} from "./draw-spectrogram";
import { writeSpectrogramImage } from "./spectrogram-image";
import type { SpectrogramTile } from "./spectrogram-types";

interface Put {
  readonly image: ImagePixels;
  readonly columns: readonly [number, number];
}

/** A canvas double whose surface takes each put's dirty rectangle, as a browser's does. */
class FakeCanvas implements ImageCanvas<ImagePixels> {
  sizeAssignments = 0;
  created = 0;
  readonly puts: Put[] = [];
  screen = new Uint8ClampedArray(300 * 150 * 4);
  private w = 300;
  private h = 150;

  get width() {
    return this.w;
  }
  set width(value: number) {
    this.sizeAssignments += 1;
    this.w = value;
    this.screen = new Uint8ClampedArray(this.w * this.h * 4);
  }
  get height() {
    return this.h;
  }
  set height(value: number) {
    this.sizeAssignments += 1;
    this.h = value;
    this.screen = new Uint8ClampedArray(this.w * this.h * 4);
  }

  getContext(): ImageContext<ImagePixels> {
    return {
      createImageData: (width: number, height: number): ImagePixels => {
        this.created += 1;
        return { width, height, data: new Uint8ClampedArray(width * height * 4) };
      },
      putImageData: (image, dx, dy, dirtyX, dirtyY, dirtyWidth, dirtyHeight) => {
        this.puts.push({ image, columns: [dirtyX, dirtyX + dirtyWidth] });
        for (let y = dirtyY; y < dirtyY + dirtyHeight; y += 1) {
          const from = (y * image.width + dirtyX) * 4;
          const to = ((y + dy) * this.w + dirtyX + dx) * 4;
          this.screen.set(image.data.subarray(from, from + dirtyWidth * 4), to);
        }
      },
    };
  }
}

const drawing = {
  viewStart: 0,
  viewDuration: 1,
  sampleRate: 1000,
  frequencyMin: 0,
  frequencyMax: 500,
  threshold: -120,
  contrast: 0,
  palette: "prismDark",
  displayWidth: 2000,
  displayHeight: 1000,
  devicePixelRatio: 2,
};

describe("drawSpectrogram", () => {
  it("draws at the capped size and reuses the canvas and buffer while the size holds", () => {
    const canvas = new FakeCanvas();
    drawSpectrogram(canvas, [], drawing);
    drawSpectrogram(canvas, [], { ...drawing, threshold: -90 });
    expect([canvas.width, canvas.height]).toEqual([1414, 707]);
    expect(canvas.sizeAssignments).toBe(2);
    expect(canvas.created).toBe(1);
    expect(canvas.puts.map(({ columns }) => columns)).toEqual([
      [0, 1414],
      [0, 1414],
    ]);
    expect(canvas.puts[1].image).toBe(canvas.puts[0].image);
    // No tiles: every pixel has the colour of −120 dB, the palette's first.
    expect(Array.from(canvas.screen.subarray(0, 4))).toEqual([0, 0, 25, 255]);

    drawSpectrogram(canvas, [], { ...drawing, displayWidth: 100, displayHeight: 50 });
    expect([canvas.width, canvas.height]).toEqual([200, 100]);
    expect(canvas.created).toBe(2);
  });

  it("uses an explicit pixel size as given, beyond the cap", () => {
    const canvas = new FakeCanvas();
    drawSpectrogram(canvas, [], { ...drawing, pixelSize: { width: 2000, height: 1000 } });
    expect(canvas.puts[0].image.data.length).toBe(2000 * 1000 * 4);
  });

  describe("when only the tiles change", () => {
    // 40 columns of one sample each; four tiles of ten samples, each at its own level.
    const small = {
      ...drawing,
      viewDuration: 0.04,
      displayWidth: 40,
      displayHeight: 8,
      devicePixelRatio: 1,
      threshold: -100,
    };
    const tile = (index: number, level: number): SpectrogramTile => ({
      startSample: index * 10,
      endSample: index * 10 + 10,
      spectrogram: {
        frames: Array.from({ length: 12 }, (_, frame) =>
          Float32Array.from({ length: 2 }, (_, bin) => level - 3 * frame - 20 * bin),
        ),
        hopSize: 1,
        fftSize: 4,
        startSample: index * 10 - 2,
      },
    });
    const [a, b, c, d] = [-10, -30, -50, -70].map((level, index) => tile(index, level));
    const bAgain = tile(1, -5);
    // One canvas for the whole table: each row draws over the row before.
    const sequenceCanvas = new FakeCanvas();

    it.each([
      // tiles drawn in turn, drawing changes, and the columns each drawing hands over
      { tiles: [], change: {}, columns: [0, 40] },
      { tiles: [a], change: {}, columns: [0, 10] },
      { tiles: [a, c], change: {}, columns: [20, 30] },
      // Two tiles arriving before one frame: one run from the first to the last changed column.
      { tiles: [a, b, c, d], change: {}, columns: [10, 40] },
      // A tile computed again for the same span is a different tile.
      { tiles: [a, bAgain, c, d], change: {}, columns: [10, 20] },
      { tiles: [a, bAgain, c, d], change: {}, columns: null },
      { tiles: [a, bAgain, c, d], change: { threshold: -80 }, columns: [0, 40] },
      { tiles: [a, c, d], change: { threshold: -80 }, columns: [10, 20] },
      { tiles: [a, c, d], change: { viewStart: 0.001 }, columns: [0, 40] },
      { tiles: [a, c, d], change: { viewStart: 0.001, palette: "prism" }, columns: [0, 40] },
    ])(
      "hands over columns $columns, leaving what a full drawing shows",
      ({ tiles, change, columns }) => {
        const canvas = sequenceCanvas;
        const params = { ...small, ...change };
        const before = canvas.puts.length;
        drawSpectrogram(canvas, tiles, params);
        expect(canvas.puts.slice(before).map((put) => put.columns)).toEqual(
          columns === null ? [] : [columns],
        );
        const full = new Uint8ClampedArray(40 * 8 * 4);
        writeSpectrogramImage(full, tiles, { ...params, width: 40, height: 8 });
        expect(canvas.screen).toEqual(full);
      },
    );

    it("draws everything again after a resize or when told the canvas was painted over", () => {
      const canvas = new FakeCanvas();
      drawSpectrogram(canvas, [a, b], small);
      drawSpectrogram(canvas, [a, b], { ...small, displayWidth: 20 });
      drawSpectrogram(canvas, [a, b], small);
      forgetSpectrogramPicture(canvas);
      drawSpectrogram(canvas, [a, b], small);
      expect(canvas.puts.map((put) => put.columns)).toEqual([
        [0, 40],
        [0, 20],
        [0, 40],
        [0, 40],
      ]);
    });
  });
});
