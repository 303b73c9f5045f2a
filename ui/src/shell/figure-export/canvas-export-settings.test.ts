import { describe, expect, it } from "vitest";
import {
  INITIAL_CANVAS_EXPORT_SETTINGS,
  previewLimits,
  previewSize,
  reopenedSettings,
  sizeFromField,
  withResolution,
  type CanvasExportDpi,
} from "./canvas-export-settings";

describe("canvas export settings", () => {
  it.each([
    { from: 300, to: 72, size: [3000, 1400], expected: [720, 336] },
    { from: 300, to: 600, size: [3000, 1400], expected: [6000, 2800] },
    { from: 72, to: 96, size: [1000, 7], expected: [1333, 9] },
    { from: 600, to: 72, size: [3, 1], expected: [1, 1] },
  ] as const)("$from → $to DPI scales $size to $expected", ({ from, to, size, expected }) => {
    const start = {
      ...INITIAL_CANVAS_EXPORT_SETTINGS,
      canvasExportDpi: from as CanvasExportDpi,
      canvasExportWidth: size[0],
      canvasExportHeight: size[1],
    };
    const next = withResolution(start, to);
    expect([next.canvasExportDpi, next.canvasExportWidth, next.canvasExportHeight]).toEqual([
      to,
      ...expected,
    ]);
  });

  it("reopening restores 3000 × 1400 and keeps the resolution, format and title flag", () => {
    const changed = {
      ...withResolution(INITIAL_CANVAS_EXPORT_SETTINGS, 600),
      canvasExportFormat: "svg" as const,
      canvasExportShowTitle: false,
    };
    expect(reopenedSettings(changed)).toEqual({
      canvasExportFormat: "svg",
      canvasExportDpi: 600,
      canvasExportWidth: 3000,
      canvasExportHeight: 1400,
      canvasExportShowTitle: false,
    });
  });

  it.each([
    { text: "0", expected: 1 },
    { text: "-40", expected: 1 },
    { text: "1234.6", expected: 1235 },
    { text: "", expected: 500 },
    { text: "abc", expected: 500 },
  ])("a typed size '$text' becomes $expected", ({ text, expected }) => {
    expect(sizeFromField(text, 500)).toBe(expected);
  });

  it.each([
    { window: [1920, 1080], limits: { maxWidth: 600, maxHeight: 320 } },
    { window: [500, 600], limits: { maxWidth: 420, maxHeight: 180 } },
    { window: [200, 300], limits: { maxWidth: 180, maxHeight: 100 } },
  ])("preview limits of a $window window", ({ window, limits }) => {
    expect(previewLimits(window[0], window[1])).toEqual(limits);
  });

  it.each([
    { size: [3000, 1400], expected: { width: 600, height: 280 } },
    { size: [1000, 2000], expected: { width: 180, height: 320 } },
    { size: [6000, 100], expected: { width: 600, height: 100 } },
    { size: [0, 0], expected: { width: 180, height: 100 } },
  ])("a $size export previews at $expected", ({ size, expected }) => {
    expect(previewSize(size[0], size[1], { maxWidth: 600, maxHeight: 320 })).toEqual(expected);
  });
});
