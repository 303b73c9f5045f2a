import { describe, expect, it } from "vitest";
import {
  amplitudeLegendColor,
  amplitudeLegendStops,
  amplitudeLegendTickPosition,
  AMPLITUDE_LEGEND_TICKS,
  axisFractions,
  frequencyTicks,
  horizontalGrid,
  horizontalGridPositions,
  verticalGridPositions,
} from "./spectrogram-axes";
import { levelColorIndex } from "./spectrogram-image";
import { paletteLookupTable } from "./spectrogram-palettes";

describe("axisFractions", () => {
  it.each([
    [null, [0, 0.25, 0.5, 0.75, 1]],
    [519, [0, 0.5, 1]],
    [520, [0, 0.25, 0.5, 0.75, 1]],
    [1150, [0, 0.25, 0.5, 0.75, 1]],
    [1151, [0, 1 / 6, 2 / 6, 3 / 6, 4 / 6, 5 / 6, 1]],
  ])("width %s", (width, fractions) => {
    expect(axisFractions(width)).toEqual(fractions);
  });
});

describe("frequencyTicks", () => {
  const kHz = (ticks: { frequency: number }[]) => ticks.map((t) => t.frequency / 1000);

  it.each([
    // band min, max (document Hz), factor, area height, expected ticks in kHz
    ["0–19.2 kHz ×10 on 400 px", 0, 19_200, 10, 400, [50, 100, 150]],
    ["0–22.05 kHz on 170 px: 0 left out", 0, 22_050, 1, 170, [20]],
    ["0–22.05 kHz unmeasured (500 px)", 0, 22_050, 1, null, [5, 10, 15, 20]],
    ["10–20 kHz on 300 px", 10_000, 20_000, 1, 300, [10, 15, 20]],
    ["empty band", 5000, 5000, 1, 300, []],
  ])("%s", (_label, min, max, factor, height, expected) => {
    const ticks = frequencyTicks(min, max, factor, height);
    expect(kHz(ticks).map((v) => Math.round(v * 1000) / 1000)).toEqual(expected);
  });

  it("places each tick by its distance from the top of the band", () => {
    const ticks = frequencyTicks(0, 19_200, 10, 400);
    expect(ticks.map((t) => t.positionPercent)).toEqual([
      (1 - 50 / 192) * 100,
      (1 - 100 / 192) * 100,
      (1 - 150 / 192) * 100,
    ]);
  });
});

describe("horizontal grid", () => {
  it("draws 25 kHz lines of a 0–192 kHz display at 175, 150, … 0 kHz", () => {
    const grid = horizontalGrid(0, 19_200, 10, 25_000);
    const kHzAt = horizontalGridPositions(grid).map((p) => 192 - (p / 100) * 192);
    expect(kHzAt.map((v) => Math.round(v * 1e6) / 1e6)).toEqual([
      175, 150, 125, 100, 75, 50, 25, 0,
    ]);
  });

  it("starts at the top when the band's top is a multiple of the step", () => {
    const grid = horizontalGrid(0, 100_000, 1, 25_000);
    expect(grid.offsetPercent).toBe(0);
    expect(horizontalGridPositions(grid)).toEqual([0, 25, 50, 75, 100]);
  });

  it.each([
    ["empty band", 1000, 1000, 5000],
    ["zero step", 0, 1000, 0],
    ["negative step", 0, 1000, -5],
  ])("falls back to 0 %% and 25 %% with a %s", (_label, min, max, step) => {
    expect(horizontalGrid(min, max, 1, step)).toEqual({ offsetPercent: 0, sizePercent: 25 });
  });

  it("spaces lines at least 0.1 % apart", () => {
    const positions = horizontalGridPositions({ offsetPercent: 0, sizePercent: 0.0001 });
    expect(positions).toHaveLength(1001);
    expect(positions[1]).toBeCloseTo(0.1, 12);
  });
});

describe("verticalGridPositions", () => {
  it.each([
    ["1 s over 4 s", 1, 4, [0, 25, 50, 75, 100]],
    ["0.1 s over 0.3 s keeps the right edge", 0.1, 0.3, [0, 100 / 3, 200 / 3, 100]],
    ["5 s over 2 s: only the left edge", 5, 2, [0]],
    ["no step", 0, 2, []],
  ])("%s", (_label, step, duration, expected) => {
    const positions = verticalGridPositions(step, duration);
    expect(positions).toHaveLength(expected.length);
    positions.forEach((p, i) => expect(p).toBeCloseTo(expected[i], 9));
  });

  it("spreads a step far below a pixel instead of listing millions of lines", () => {
    const positions = verticalGridPositions(0.05, 2796);
    expect(positions).toHaveLength(1001);
    expect(positions[1]).toBeCloseTo(0.1, 9);
    expect(positions.at(-1)).toBe(100);
  });
});

describe("amplitude legend", () => {
  it("places the ticks from the left to the right end", () => {
    expect(AMPLITUDE_LEGEND_TICKS.map(amplitudeLegendTickPosition)).toEqual([0, 25, 50, 75, 100]);
  });

  it("shows the colours the image gives to the same levels", () => {
    for (const [threshold, contrast, palette] of [
      [-120, 0, "prism"],
      [-60, 0, "solar"],
      [-60, 50, "prism"],
      [-45, -20, "dusk"],
    ] as const) {
      const table = paletteLookupTable(palette, contrast);
      // Levels that fall exactly on table entries, where the image is not quantised either.
      for (const entry of [0, 51, 128, 200, 255]) {
        const db = threshold - (threshold * entry) / 255;
        const index = levelColorIndex(db, threshold) * 3;
        expect(index).toBe(entry * 3);
        const legend = amplitudeLegendColor((db + 120) / 120, threshold, contrast, palette);
        legend.forEach((component, i) =>
          expect(Math.abs(component - table[index + i])).toBeLessThanOrEqual(0.5),
        );
      }
    }
  });

  it("uses the threshold clamped to −120 … −1 dB", () => {
    expect(amplitudeLegendColor(1, 0, 0, "prism")).toEqual(amplitudeLegendColor(1, -1, 0, "prism"));
    expect(amplitudeLegendColor(0.2, -200, 0, "prism")).toEqual(
      amplitudeLegendColor(0.2, -120, 0, "prism"),
    );
  });

  it("has 49 stops from 0 % to 100 %", () => {
    const stops = amplitudeLegendStops(-120, 0, "glacier");
    expect(stops).toHaveLength(49);
    expect(stops[0]).toEqual({ offsetPercent: 0, color: [0, 0, 0] });
    expect(stops[24].offsetPercent).toBe(50);
    expect(stops[48]).toEqual({ offsetPercent: 100, color: [255, 255, 255] });
  });
});
