import { describe, expect, it } from "vitest";
import { WAVEFORM_THEMES, waveformChannelColor } from "./graph-theme";
import {
  amplitudeY,
  computeWaveformGeometry,
  waveformMode,
  type BarsGeometry,
  type LinePointsGeometry,
  type WaveformInputs,
} from "./oscillogram";

function sine(amplitude: number, frequency: number, sampleRate: number, length: number) {
  return Float32Array.from(
    { length },
    (_, i) => amplitude * Math.sin((2 * Math.PI * frequency * i) / sampleRate),
  );
}

const base: WaveformInputs = {
  samples: sine(1, 1000, 48_000, 4800),
  channelStartSample: 0,
  sampleRate: 48_000,
  viewStart: 0,
  viewDuration: 0.1,
  width: 100,
  height: 200,
  amplitudeScale: "fixed",
  connectSamples: false,
};

function bars(inputs: Partial<WaveformInputs>): BarsGeometry {
  const geometry = computeWaveformGeometry({ ...base, ...inputs });
  if (geometry.mode !== "bars") throw new Error("expected bars");
  return geometry;
}

function linePoints(inputs: Partial<WaveformInputs>): LinePointsGeometry {
  const geometry = computeWaveformGeometry({ ...base, ...inputs });
  if (geometry.mode !== "line-points") throw new Error("expected line-points");
  return geometry;
}

/** Topmost and lowest y over all bars. */
function extent(geometry: BarsGeometry): [number, number] {
  let top = Infinity;
  let bottom = -Infinity;
  for (let i = 0; i < geometry.bars.length; i += 3) {
    top = Math.min(top, geometry.bars[i + 1]);
    bottom = Math.max(bottom, geometry.bars[i + 2]);
  }
  return [top, bottom];
}

describe("waveformMode", () => {
  it.each([
    [3, true, "bars"],
    [2, true, "line-points"],
    [0.5, true, "line-points"],
    [2, false, "bars"],
    [0.5, false, "bars"],
  ])("%s samples per pixel, connect %s: %s", (perPixel, connect, mode) => {
    expect(waveformMode(perPixel, connect)).toBe(mode);
  });

  it("is chosen from the view's samples and the canvas width", () => {
    const connect = { connectSamples: true, viewDuration: 300 / 48_000 };
    expect(computeWaveformGeometry({ ...base, ...connect }).mode).toBe("bars");
    expect(computeWaveformGeometry({ ...base, ...connect, viewDuration: 200 / 48_000 }).mode).toBe(
      "line-points",
    );
  });
});

describe("computeWaveformGeometry", () => {
  it("spans 92 % of the height for a full-scale sine on the fixed scale", () => {
    const [top, bottom] = extent(bars({}));
    expect(top).toBeCloseTo(8, 6);
    expect(bottom).toBeCloseTo(192, 6);
  });

  it("scales a half-scale sine to about the same span on the automatic scale", () => {
    const geometry = bars({ samples: sine(0.5, 1000, 48_000, 4800), amplitudeScale: "auto" });
    expect(geometry.fullScale).toBeCloseTo(0.5, 6);
    const [top, bottom] = extent(geometry);
    expect((bottom - top) / 200).toBeCloseTo(0.92, 3);
  });

  it("keeps silence at 1 % of the automatic full scale of 0.01", () => {
    const noise = Float32Array.from({ length: 4800 }, (_, i) => (i % 2 === 0 ? 0.0001 : -0.0001));
    const geometry = bars({ samples: noise, amplitudeScale: "auto" });
    expect(geometry.fullScale).toBe(0.01);
    const [top, bottom] = extent(geometry);
    expect(100 - top).toBeCloseTo(0.01 * 200 * 0.46, 4);
    expect(bottom - 100).toBeCloseTo(0.01 * 200 * 0.46, 4);
  });

  it("clips values beyond the full scale", () => {
    expect(amplitudeY(3, 1, 200)).toBe(8);
    expect(amplitudeY(-3, 1, 200)).toBe(192);
  });

  it("draws nothing visible below one sample per pixel without connecting", () => {
    const geometry = bars({ viewDuration: 500 / 48_000, width: 1000 });
    expect(geometry.bars.length).toBe(500 * 3);
    for (let i = 0; i < geometry.bars.length; i += 3) {
      expect(geometry.bars[i + 1]).toBe(geometry.bars[i + 2]);
    }
  });

  it("places a held window's samples by their document index and leaves the rest empty", () => {
    // Samples 1000 … 1099 held; the view is 0 … 1999 on 20 columns of 100 samples.
    const samples = new Float32Array(100).fill(0.5);
    samples[50] = -1;
    const geometry = bars({
      samples,
      channelStartSample: 1000,
      viewDuration: 2000 / 48_000,
      width: 20,
    });
    expect(Array.from(geometry.bars)).toEqual([
      10,
      amplitudeY(0.5, 1, 200),
      amplitudeY(-1, 1, 200),
    ]);
  });

  it("breaks the connected line outside the held samples", () => {
    // Samples 10 … 19 held; the view is 0 … 29 on 30 columns.
    const samples = Float32Array.from({ length: 10 }, (_, i) => i / 10);
    const geometry = linePoints({
      samples,
      channelStartSample: 10,
      viewDuration: 30 / 48_000,
      width: 30,
      connectSamples: true,
    });
    expect(geometry.runs).toHaveLength(1);
    const run = Array.from(geometry.runs[0]);
    expect(run.filter((_, i) => i % 2 === 0)).toEqual([10, 11, 12, 13, 14, 15, 16, 17, 18, 19]);
    expect(run[3]).toBe(amplitudeY(Math.fround(0.1), 1, 200));
  });

  it("repeats a sample over the columns it covers when zoomed in", () => {
    const samples = Float32Array.of(0.2, -0.4);
    const geometry = linePoints({
      samples,
      viewDuration: 2 / 48_000,
      width: 4,
      connectSamples: true,
    });
    const ys = Array.from(geometry.runs[0]).filter((_, i) => i % 2 === 1);
    expect(ys).toEqual([0.2, 0.2, -0.4, -0.4].map((v) => amplitudeY(Math.fround(v), 1, 200)));
  });

  it("scales connected points by every sample in view, shown or not", () => {
    // Two samples per pixel: the odd samples are never picked, yet the 0.8 sets the scale.
    const samples = Float32Array.of(0.1, 0.8, 0.2, 0.1);
    const geometry = linePoints({
      samples,
      viewDuration: 4 / 48_000,
      width: 2,
      connectSamples: true,
      amplitudeScale: "auto",
    });
    expect(geometry.fullScale).toBeCloseTo(0.8, 6);
  });
});

describe("waveformChannelColor", () => {
  it.each([
    ["light", 0, "#267f9f"],
    ["light", 1, "#7a55b5"],
    ["dark", 0, "#69d5fb"],
    ["dark", 1, "#c4a7ff"],
    ["dark", 2, "#69d5fb"],
  ] as const)("%s theme, panel %i: %s", (theme, position, colour) => {
    expect(waveformChannelColor(WAVEFORM_THEMES[theme], position)).toBe(colour);
  });
});
