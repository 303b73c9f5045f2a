import { describe, expect, test } from "vitest";
import { amplitudeLegendGradient, gridLinesPath } from "./panel-axes";

describe("gridLinesPath", () => {
  test.each([
    [
      "horizontal lines span the width",
      "horizontal",
      [0, 50, 100],
      "M0 0.5H200M0 50.5H200M0 99.5H200",
    ],
    [
      "vertical lines span the height",
      "vertical",
      [0, 25, 100],
      "M0.5 0V100M50.5 0V100M199.5 0V100",
    ],
    ["fractions of a pixel land on the pixel holding them", "horizontal", [33.3], "M0 33.5H200"],
    ["no positions, no path", "vertical", [], ""],
  ] as const)("%s", (_name, direction, positions, expected) => {
    expect(gridLinesPath(positions, direction, 200, 100)).toBe(expected);
  });

  test("an area without pixels draws nothing", () => {
    expect(gridLinesPath([0, 50], "horizontal", 0, 100)).toBe("");
  });
});

describe("amplitudeLegendGradient", () => {
  test("ramps through 49 stops from the threshold's colour to the strongest", () => {
    const gradient = amplitudeLegendGradient({ threshold: -120, contrast: 0, palette: "prism" });
    const stops = gradient.match(/rgb\([^)]*\) \d+%/g) ?? [];
    expect(stops).toHaveLength(49);
    expect(stops[0]).toBe("rgb(255, 255, 255) 0%");
    expect(stops[48]).toBe("rgb(0, 6, 43) 100%");
  });

  test("follows the threshold: everything below it has the weakest colour", () => {
    const gradient = amplitudeLegendGradient({ threshold: -60, contrast: 0, palette: "prismDark" });
    const stops = gradient.match(/rgb\([^)]*\)/g) ?? [];
    // Stops 0 … 24 cover −120 … −60 dB.
    expect(new Set(stops.slice(0, 25))).toEqual(new Set(["rgb(0, 0, 25)"]));
    expect(stops[25]).not.toBe("rgb(0, 0, 25)");
  });
});
