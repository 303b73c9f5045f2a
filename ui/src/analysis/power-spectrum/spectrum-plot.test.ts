import { describe, expect, it } from "vitest";
import {
  bresenhamLine,
  cursorReading,
  curveSquares,
  findPeak,
  levelLabels,
  levelMapping,
  plotBand,
  pointPixel,
  type PixelPoint,
} from "./spectrum-plot";
import { powerSpectrumCsv } from "./spectrum-csv";
import type { PowerSpectrumPoint } from "./power-spectrum-types";

const DB = levelMapping("decibels", []);

function point(frequency: number, decibels: number): PowerSpectrumPoint {
  return { frequency, decibels };
}

describe("pointPixel", () => {
  const band = plotBand({ frequencyMin: 20000, frequencyMax: 80000 });
  it.each([
    ["below the band: first column", point(5000, -10), { x: 0, y: 8 }],
    ["the band's lower edge", point(20000, 0), { x: 0, y: 0 }],
    ["the middle of the band", point(50000, -60), { x: 50, y: 50 }],
    ["above the band: last column", point(95000, -120), { x: 100, y: 100 }],
    ["below −120 dB: bottom row", point(50000, -158), { x: 50, y: 100 }],
    ["above 0 dB: top row", point(50000, 3), { x: 50, y: 0 }],
  ])("%s", (_name, input, expected) => {
    expect(pointPixel(input, band, 101, 101, DB)).toEqual(expected);
  });

  it("uses 0 and 1 Hz when the result carries no band", () => {
    expect(plotBand({ frequencyMin: Number.NaN, frequencyMax: Number.NaN })).toEqual({
      fmin: 0,
      fmax: 1,
    });
    expect(plotBand({ frequencyMin: 500, frequencyMax: 100 })).toEqual({ fmin: 500, fmax: 501 });
  });

  it("puts the curve's highest amplitude at the top of a linear plot and silence at the bottom", () => {
    const values = [point(0, -6.0206), point(1, -12.0412), point(2, -160)];
    const linear = levelMapping("linear", values);
    expect(values.map((p) => pointPixel(p, { fmin: 0, fmax: 2 }, 3, 101, linear).y)).toEqual([
      0, 50, 100,
    ]);
    expect(levelLabels(linear)[0]).toBe("0.500");
    expect(levelLabels(linear)[6]).toBe("0");
    expect(levelLabels(DB)).toEqual([
      "0 dB",
      "-20 dB",
      "-40 dB",
      "-60 dB",
      "-80 dB",
      "-100 dB",
      "-120 dB",
    ]);
  });
});

describe("bresenhamLine", () => {
  function line(from: PixelPoint, to: PixelPoint): string {
    const pixels: string[] = [];
    bresenhamLine(from, to, (x, y) => pixels.push(`${x},${y}`));
    return pixels.join(" ");
  }

  it.each([
    [
      "a shallow line steps once per column",
      { x: 0, y: 0 },
      { x: 5, y: 2 },
      "0,0 1,0 2,1 3,1 4,2 5,2",
    ],
    ["a steep line steps once per row", { x: 0, y: 0 }, { x: 1, y: 3 }, "0,0 0,1 1,2 1,3"],
    ["backwards and upwards", { x: 2, y: 2 }, { x: 0, y: 0 }, "2,2 1,1 0,0"],
    ["a single pixel", { x: 3, y: 3 }, { x: 3, y: 3 }, "3,3"],
  ])("%s", (_name, from, to, expected) => {
    expect(line(from, to)).toBe(expected);
  });
});

describe("curveSquares", () => {
  it("draws a single point as one square centred on it at the device pixel ratio", () => {
    const { size, corners } = curveSquares([point(0.5, -60)], { fmin: 0, fmax: 1 }, 11, 11, DB, 3);
    expect(size).toBe(3);
    expect(corners).toEqual([{ x: 4, y: 4 }]);
  });

  it("joins consecutive points without gaps, one square per step", () => {
    const values = [point(0, 0), point(1, -120)];
    const { size, corners } = curveSquares(values, { fmin: 0, fmax: 1 }, 3, 7, DB, 1.4);
    expect(size).toBe(1);
    expect(corners.map(({ y }) => y)).toEqual([0, 1, 2, 3, 4, 5, 6]);
    expect(corners.at(-1)).toEqual({ x: 2, y: 6 });
  });
});

describe("cursorReading", () => {
  const values = [point(0, -100), point(1000, -40), point(2000, -80)];
  const band = { fmin: 0, fmax: 4000 };
  it.each([
    ["between two bins", values, 0.125, 500, -70],
    ["on a bin", values, 0.25, 1000, -40],
    ["beyond the last bin: its level", values, 1, 4000, -80],
    ["left of the canvas: clamped", values, -0.5, 0, -100],
    ["one value: its level", [point(0, -33)], 0.7, 2800, -33],
    ["no values: −120", [], 0.5, 2000, -120],
    ["zero spacing: the first level", [point(5, -10), point(5, -20)], 0.5, 2000, -10],
  ])("%s", (_name, curve, fraction, frequency, level) => {
    const reading = cursorReading(curve, band, fraction);
    expect(reading.frequency).toBeCloseTo(frequency, 9);
    expect(reading.decibels).toBeCloseTo(level, 9);
  });
});

describe("findPeak", () => {
  it("refines the highest bin with the parabola through its neighbours", () => {
    // Samples of −(f − 1300)² / 10⁴ at 1000, 2000 and 3000 Hz: the vertex is exact.
    const curve = [0, 1000, 2000, 3000].map((f) => point(f, -((f - 1300) ** 2) / 1e4));
    const peak = findPeak(curve);
    expect(peak?.frequency).toBeCloseTo(1300, 6);
    expect(peak?.decibels).toBeCloseTo(0, 6);
  });

  it.each([
    ["at the first bin", [point(0, -1), point(10, -5)], point(0, -1)],
    ["at the last bin", [point(0, -5), point(10, -1)], point(10, -1)],
    ["without values", [], null],
  ])("keeps the bin itself %s", (_name, curve, expected) => {
    expect(findPeak(curve)).toEqual(expected);
  });
});

describe("powerSpectrumCsv", () => {
  it("writes the interval and settings, then one row per bin", () => {
    const text = powerSpectrumCsv({
      values: [point(0, -160), point(187.5, -42.123456)],
      frequencyMin: 0,
      frequencyMax: 1,
      interval: "00:01.00000 — 00:01.00133",
      settings: { fftSize: 512, windowKind: "hann", logarithmic: true, continuousUpdate: true },
    });
    expect(text.split("\r\n")).toEqual([
      "Interval 00:01.00000 — 00:01.00133; FFT 512; window hann; overlap 75 %; strongest half of the frames averaged",
      "Frequency (Hz),Level (dB)",
      "0,-160.0000",
      "187.5,-42.1235",
      "",
    ]);
  });
});
