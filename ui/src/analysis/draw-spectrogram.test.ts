import { describe, expect, it } from "vitest";
import { drawSpectrogram, type ImageCanvas, type ImagePixels } from "./draw-spectrogram";

class FakeCanvas implements ImageCanvas<ImagePixels> {
  sizeAssignments = 0;
  created = 0;
  readonly put: ImagePixels[] = [];
  private w = 300;
  private h = 150;

  get width() {
    return this.w;
  }
  set width(value: number) {
    this.sizeAssignments += 1;
    this.w = value;
  }
  get height() {
    return this.h;
  }
  set height(value: number) {
    this.sizeAssignments += 1;
    this.h = value;
  }

  getContext() {
    return {
      createImageData: (width: number, height: number): ImagePixels => {
        this.created += 1;
        return { width, height, data: new Uint8ClampedArray(width * height * 4) };
      },
      putImageData: (image: ImagePixels) => {
        this.put.push(image);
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
    drawSpectrogram(canvas, [], drawing);
    expect([canvas.width, canvas.height]).toEqual([1414, 707]);
    expect(canvas.sizeAssignments).toBe(2);
    expect(canvas.created).toBe(1);
    expect(canvas.put).toHaveLength(2);
    expect(canvas.put[1]).toBe(canvas.put[0]);
    // No tiles: every pixel has the colour of −120 dB, the palette's first.
    expect(Array.from(canvas.put[1].data.subarray(0, 4))).toEqual([0, 0, 25, 255]);

    drawSpectrogram(canvas, [], { ...drawing, displayWidth: 100, displayHeight: 50 });
    expect([canvas.width, canvas.height]).toEqual([200, 100]);
    expect(canvas.created).toBe(2);
  });

  it("uses an explicit pixel size as given, beyond the cap", () => {
    const canvas = new FakeCanvas();
    drawSpectrogram(canvas, [], { ...drawing, pixelSize: { width: 2000, height: 1000 } });
    expect(canvas.put[0].data.length).toBe(2000 * 1000 * 4);
  });
});
