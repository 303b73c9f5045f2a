import { describe, expect, it } from "vitest";
import { figurePanelDecor, type FigureSceneInputs } from "./figure-panels";

const settings: FigureSceneInputs["settings"] = {
  fftSize: 1024,
  windowKind: "hamming",
  overlap: 50,
  threshold: -90,
  spectrogramContrast: 5,
  spectrogramPalette: "viridis",
  showVerticalGrid: false,
  showHorizontalGrid: false,
  gridTimeStep: 0.25,
  gridFrequencyStep: 25000,
  gridColor: "#8ea2b0",
  gridOpacity: 0.3,
  soundFormatSampleRate: 384000,
  timeExpansionFactor: 1,
};

function inputs(overrides: Partial<FigureSceneInputs> = {}): FigureSceneInputs {
  return {
    settings,
    // The view runs past the end of a 1.2 s recording.
    viewport: { start: 1, duration: 0.5, frequencyMin: 10000, frequencyMax: 120000 },
    documentDuration: 1.2,
    sampleRate: 384000,
    titles: { waveform: "OSCILLOGRAM", spectrogram: "SPECTROGRAM" },
    ...overrides,
  };
}

describe("figurePanelDecor", () => {
  it("tags an oscillogram with the settings and the visible time range, ending at the duration", () => {
    const decor = figurePanelDecor("waveform", inputs(), { width: 400, height: 100 });
    expect(decor.title).toBe("OSCILLOGRAM");
    expect(decor.tags).toEqual(["FFT 1024", "hamming", "50 %", "00:01.000 - 00:01.200"]);
    expect(decor.legend).toBeNull();
    expect(decor.timeAxis).toEqual([
      { fraction: 0, label: "00:01.000" },
      { fraction: 0.5, label: "00:01.250" },
      { fraction: 1, label: "00:01.500" },
    ]);
  });

  it("tags a spectrogram with its band and carries its legend and labelled ticks", () => {
    const decor = figurePanelDecor("spectrogram", inputs(), { width: 800, height: 300 });
    expect(decor.tags.at(-1)).toBe("10.00 kHz - 120.00 kHz");
    expect(decor.legend).toEqual({ threshold: -90, contrast: 5, palette: "viridis" });
    // 300 units high: about five ticks over 110 kHz, so every 50 kHz.
    expect(decor.frequencyTicks.map((t) => t.label)).toEqual(["50.00 kHz", "100.00 kHz"]);
    expect(decor.frequencyTicks[0].positionPercent).toBeCloseTo((70 / 110) * 100, 9);
    expect(decor.timeAxis.map((t) => t.fraction)).toEqual([0, 0.25, 0.5, 0.75, 1]);
  });

  it("shows times and frequencies of a time-expanded recording on the real scale", () => {
    const expanded = inputs({ settings: { ...settings, timeExpansionFactor: 10 } });
    const decor = figurePanelDecor("spectrogram", expanded, { width: 400, height: 300 });
    expect(decor.tags.at(-1)).toBe("100.00 kHz - 1200.00 kHz");
    expect(decor.timeAxis[0].label).toBe("00:00.100");
  });

  it.each([
    { vertical: false, horizontal: false, waveform: null, spectrogram: null },
    {
      vertical: true,
      horizontal: false,
      waveform: { vertical: [0, 50, 100], horizontal: [] },
      spectrogram: { vertical: [0, 50, 100], horizontal: [] },
    },
    {
      vertical: false,
      horizontal: true,
      waveform: { vertical: [], horizontal: [0, 25, 50, 75, 100] },
      // Lines at 100, 75, 50 and 25 kHz of a 10-120 kHz band, from the top.
      spectrogram: {
        vertical: [],
        horizontal: [20, 45, 70, 95].map((kHz) => (kHz / 110) * 100),
      },
    },
  ])("grids with vertical $vertical and horizontal $horizontal", (c) => {
    const scene = inputs({
      settings: { ...settings, showVerticalGrid: c.vertical, showHorizontalGrid: c.horizontal },
    });
    for (const kind of ["waveform", "spectrogram"] as const) {
      const grid = figurePanelDecor(kind, scene, { width: 400, height: 300 }).grid;
      const expected = c[kind];
      if (expected === null) {
        expect(grid).toBeNull();
        continue;
      }
      expect(grid?.vertical).toEqual(expected.vertical);
      expect(grid?.horizontal.length).toBe(expected.horizontal.length);
      expected.horizontal.forEach((p, i) => expect(grid?.horizontal[i]).toBeCloseTo(p, 9));
      expect([grid?.color, grid?.opacity]).toEqual(["#8ea2b0", 0.3]);
    }
  });
});
