import { describe, expect, it } from "vitest";
import { figureLayout, naturalFigureSize, shareGraphHeights } from "./figure-layout";

describe("figure layout", () => {
  it.each([
    {
      name: "one panel at the default size: the width sets the scale, the graph stretches",
      drawings: [{ width: 908, height: 400 }],
      requested: { width: 3000, height: 1400 },
      // natural width 82 + 908 + 10 = 1000, so 3 pixels per unit; 1400 / 3 - 64 units of graph.
      expected: { scale: 3, graphWidth: 908, graphHeights: [1400 / 3 - 64], graphTops: [36] },
    },
    {
      name: "four panels share the height in proportion to their drawings",
      drawings: [
        { width: 408, height: 100 },
        { width: 408, height: 300 },
        { width: 408, height: 100 },
        { width: 408, height: 300 },
      ],
      requested: { width: 1000, height: 1056 },
      // scale 2: 528 units high, 4 × 64 in bands, 272 shared 1:3:1:3.
      expected: {
        scale: 2,
        graphWidth: 408,
        graphHeights: [34, 102, 34, 102],
        graphTops: [36, 36 + 34 + 64, 36 + 136 + 128, 36 + 170 + 192],
      },
    },
    {
      name: "a height too small for the bands sets the scale instead of the width",
      drawings: [{ width: 908, height: 400 }],
      requested: { width: 3000, height: 130 },
      // 64 units of bands + 1 per panel must fit: 130 / 65 = 2 pixels per unit.
      expected: { scale: 2, graphWidth: 1500 - 92, graphHeights: [1], graphTops: [36] },
    },
    {
      name: "no requested size gives the natural size at one pixel per unit",
      drawings: [
        { width: 500, height: 120 },
        { width: 700, height: 80 },
      ],
      requested: undefined,
      expected: { scale: 1, graphWidth: 700, graphHeights: [120, 80], graphTops: [36, 220] },
    },
  ])("$name", ({ drawings, requested, expected }) => {
    const layout = figureLayout(drawings, requested);
    expect(layout).not.toBeNull();
    expect(layout?.scale).toBeCloseTo(expected.scale, 10);
    expect(layout?.graphWidth).toBeCloseTo(expected.graphWidth, 9);
    const heights = layout?.panels.map((p) => p.graphHeight) ?? [];
    expected.graphHeights.forEach((h, i) => expect(heights[i]).toBeCloseTo(h, 9));
    expect(layout?.panels.map((p) => p.graphTop)).toEqual(expected.graphTops);
  });

  it("leaves out drawings without area and gives nothing when none is left", () => {
    expect(
      figureLayout([
        { width: 0, height: 300 },
        { width: 400, height: 0 },
      ]),
    ).toBeNull();
    const layout = figureLayout([
      { width: 0, height: 300 },
      { width: 408, height: 200 },
    ]);
    expect(layout?.panels).toHaveLength(1);
    expect([layout?.width, layout?.height]).toEqual([500, 264]);
  });

  it("rounds the output size and keeps it at least one pixel", () => {
    const layout = figureLayout([{ width: 100, height: 100 }], { width: 0.2, height: 99.6 });
    expect([layout?.width, layout?.height]).toEqual([1, 100]);
  });

  it("natural size is the widest panel and the sum of the heights with their bands", () => {
    expect(
      naturalFigureSize([
        { width: 300, height: 100 },
        { width: 500, height: 50 },
      ]),
    ).toEqual({ width: 592, height: 278 });
  });

  it("gives the rounding remainder to the last panel and at least one unit to each", () => {
    expect(shareGraphHeights([1, 1, 1], 100)).toEqual([33, 33, 34]);
    expect(shareGraphHeights([1000, 1], 3)).toEqual([3, 1]);
  });
});
