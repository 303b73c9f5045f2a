import { describe, expect, it } from "vitest";
import type { ImagePixels } from "./draw-spectrogram";
import { WAVEFORM_THEMES } from "./graph-theme";
import {
  renderGraphForExport,
  type ExportCanvas,
  type ExportGraphRequest,
  type ExportGraphSources,
} from "./render-graph-for-export";
import type { SpectrogramResult } from "../spectral/spectrogram-frames";

/** A canvas that keeps the last image put on it and the strokes made with their colour and width. */
class ExportFake implements ExportCanvas<ImagePixels> {
  width = 300;
  height = 150;
  image: ImagePixels | null = null;
  readonly strokes: string[] = [];

  getContext() {
    const log = this.strokes;
    const keep = (image: ImagePixels) => {
      this.image = image;
    };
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
      putImageData: keep,
      fillRect() {},
      beginPath() {},
      moveTo() {},
      lineTo() {},
      stroke() {
        log.push(`${String(this.strokeStyle)} w${this.lineWidth}`);
      },
    };
  }
}

// One tile of 4 frames of 8 bins, every level 0 dB: the strongest colour wherever it has data.
const spectrogram: SpectrogramResult = {
  fftSize: 16,
  hopSize: 4,
  startSample: 0,
  frames: Array.from({ length: 4 }, () => new Float32Array(8)),
};

const sources: ExportGraphSources = {
  lanes: [
    { tiles: [{ startSample: 0, endSample: 16, spectrogram }], viewStart: 0, viewDuration: 1 },
  ],
  sampleRate: 16,
  frequencyMin: 0,
  frequencyMax: 8,
  threshold: -120,
  contrast: 0,
  palette: "prism",
  waveforms: [Float32Array.of(0, 0.5, -0.5, 0.25), Float32Array.of(0.1, -0.1, 0.2, -0.2)],
  channelStartSample: 0,
  viewStart: 0,
  viewDuration: 0.25,
  amplitudeScale: "fixed",
  connectSamples: false,
  showZeroLine: false,
  theme: WAVEFORM_THEMES.light,
};

function render(request: Partial<ExportGraphRequest>, patch: Partial<ExportGraphSources> = {}) {
  return renderGraphForExport(
    { kind: "spectrogram", lane: 0, width: 2000, height: 1000, scale: 1, ...request },
    { ...sources, ...patch },
    () => new ExportFake(),
  );
}

describe("renderGraphForExport", () => {
  it("draws a lane's spectrogram at exactly the requested size, beyond the screen cap", () => {
    const canvas = render({});
    expect([canvas?.width, canvas?.height]).toEqual([2000, 1000]);
    expect(canvas?.image?.data.length).toBe(2000 * 1000 * 4);
    // The view's first column lies in the tile: 0 dB draws with the palette's last colour.
    expect(Array.from(canvas?.image?.data.subarray(0, 4) ?? [])).toEqual([0, 6, 43, 255]);
  });

  it.each([
    ["a spectrogram lane that does not exist", { lane: 1 }, {}],
    ["an empty band", {}, { frequencyMin: 8, frequencyMax: 8 }],
    ["a channel that does not exist", { kind: "waveform", lane: 2 }, {}],
  ] as const)("returns nothing for %s", (_name, request, patch) => {
    expect(render(request, patch)).toBeNull();
  });

  it("draws the oscillogram of a panel position in its colour with scaled lines", () => {
    const canvas = render({ kind: "waveform", lane: 1, width: 4, height: 100, scale: 3 });
    expect([canvas?.width, canvas?.height]).toEqual([4, 100]);
    expect(canvas?.strokes).toEqual([`${WAVEFORM_THEMES.light.channelColors[1]} w4.5`]);
  });
});
