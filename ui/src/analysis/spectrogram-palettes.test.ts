import { describe, expect, it } from "vitest";
import {
  PALETTE_STOP_POSITIONS,
  paletteColorAt,
  cssLinearGradient,
  paletteLookupTable,
  palettePreviewStops,
  resolvePalette,
  SPECTROGRAM_PALETTES,
} from "./spectrogram-palettes";

const LIGHT = ["prism", "ember", "aurora", "dusk", "colorblindVivid"];
const DARK = ["prismDark", "solar", "glacier", "acid"];

function entry(table: Uint8Array, index: number): number[] {
  return Array.from(table.subarray(index * 3, index * 3 + 3));
}

describe("paletteColorAt", () => {
  it("gives each stop's own colour at its position", () => {
    for (const palette of SPECTROGRAM_PALETTES) {
      PALETTE_STOP_POSITIONS.forEach((position, i) => {
        expect(paletteColorAt(position, palette)).toEqual([...palette.colors[i]]);
      });
    }
  });

  it("interpolates linearly between neighbouring stops", () => {
    const prism = resolvePalette("prism");
    // Half way from red (0.32398) to yellow (0.45408).
    const [r, g, b] = paletteColorAt((0.32398 + 0.45408) / 2, prism);
    expect(r).toBeCloseTo(255, 9);
    expect(g).toBeCloseTo(110, 9);
    expect(b).toBeCloseTo(0, 9);
  });

  it("keeps light palettes white up to 0.1582 and turns dark ones white from 0.83673", () => {
    for (const key of LIGHT) {
      for (const v of [0, 0.05, 0.1582]) {
        expect(paletteColorAt(v, resolvePalette(key))).toEqual([255, 255, 255]);
      }
    }
    for (const key of DARK) {
      for (const v of [0.83673, 0.9, 1]) {
        expect(paletteColorAt(v, resolvePalette(key))).toEqual([255, 255, 255]);
      }
    }
  });

  it("draws an unknown palette key as prism", () => {
    expect(resolvePalette("rainbow2000").key).toBe("prism");
    expect(paletteLookupTable("rainbow2000", 0)).toEqual(paletteLookupTable("prism", 0));
  });

  it("lists the preview stops at whole percents", () => {
    expect(palettePreviewStops(resolvePalette("solar")).map((s) => s.offsetPercent)).toEqual([
      0, 16, 32, 45, 53, 67, 84, 100,
    ]);
  });
});

describe("paletteLookupTable", () => {
  it("spans the palette from first to last colour without contrast", () => {
    for (const palette of SPECTROGRAM_PALETTES) {
      const table = paletteLookupTable(palette.key, 0);
      expect(entry(table, 0)).toEqual([...palette.colors[0]]);
      expect(entry(table, 255)).toEqual([...palette.colors[7]]);
    }
  });

  it("rounds each entry of the palette colour to whole components", () => {
    const palette = resolvePalette("aurora");
    const table = paletteLookupTable("aurora", 0);
    for (const p of [1, 60, 97, 128, 200]) {
      const exact = paletteColorAt(p / 255, palette);
      entry(table, p).forEach((component, i) => {
        expect(Math.abs(component - exact[i])).toBeLessThanOrEqual(0.5);
      });
    }
  });

  it("with contrast +50 starts at the colour at 0.5 and saturates from half way", () => {
    const prism = resolvePalette("prism");
    const table = paletteLookupTable("prism", 50);
    expect(entry(table, 0)).toEqual(paletteColorAt(0.5, prism).map(Math.round));
    for (const p of [128, 200, 255]) expect(entry(table, p)).toEqual([0, 6, 43]);
    expect(entry(table, 127)).not.toEqual([0, 6, 43]);
  });

  it("with contrast −50 keeps the lower half at the first colour", () => {
    const table = paletteLookupTable("solar", -50);
    for (const p of [0, 64, 127]) expect(entry(table, p)).toEqual([0, 0, 0]);
    expect(entry(table, 255)).toEqual(paletteColorAt(0.5, resolvePalette("solar")).map(Math.round));
  });
});

describe("cssLinearGradient", () => {
  it("runs the palette preview's colours from the lowest level on the left to the highest", () => {
    for (const palette of SPECTROGRAM_PALETTES) {
      const stops = palettePreviewStops(palette);
      const gradient = cssLinearGradient(stops);
      const first = stops[0];
      const last = stops[stops.length - 1];
      expect(gradient.startsWith("linear-gradient(to right, ")).toBe(true);
      expect(gradient).toContain(`rgb(${first.color.join(", ")}) ${first.offsetPercent}%`);
      expect(gradient.endsWith(`rgb(${last.color.join(", ")}) ${last.offsetPercent}%)`)).toBe(true);
    }
  });
});
