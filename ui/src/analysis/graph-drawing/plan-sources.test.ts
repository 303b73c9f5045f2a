import { describe, expect, test } from "vitest";
import {
  DEFAULT_GENERAL_SETTINGS,
  DEFAULT_SPECTROGRAM_SETTINGS,
  DEFAULT_UI_SETTINGS,
  type AppliedSettings,
} from "../../settings/settings-types";
import {
  drawnFrequencyBand,
  hasSpectrogramToDraw,
  spectrogramPlanInputs,
  type PlanSources,
} from "./plan-sources";

const settings: AppliedSettings = {
  ...DEFAULT_SPECTROGRAM_SETTINGS,
  ...DEFAULT_GENERAL_SETTINGS,
  ...DEFAULT_UI_SETTINGS,
  theme: "light",
  language: "en",
  dyslexicMode: false,
};

const left = new Float32Array(8);
const right = new Float32Array(8);
const reader = () => Promise.reject(new Error("not read"));

function sources(patch: Partial<PlanSources> = {}): PlanSources {
  return {
    document: {
      activeFile: { path: "/a.wav" },
      channels: [left, right],
      audioWindowStartSample: 0,
      audioVersion: 0,
      isDirty: false,
      sampleRate: 8,
      timeline: null,
      wavMetadata: null,
    },
    viewport: { start: 0.25, duration: 0.5, frequencyMin: 0, frequencyMax: 0 },
    graphs: { showSpectrogram: true, showWaveform: false },
    settings,
    readRange: reader,
    panelWidth: 300,
    ...patch,
  };
}

describe("spectrogramPlanInputs", () => {
  test("takes the view window, the settings and the visible channels", () => {
    const inputs = spectrogramPlanInputs(
      sources({ settings: { ...settings, showLeftChannel: false, fftSize: 1024, overlap: 50 } }),
    );
    expect(inputs).toMatchObject({
      activeFilePath: "/a.wav",
      viewStart: 0.25,
      viewDuration: 0.5,
      fftSize: 1024,
      overlap: 50,
      visibleChannels: [1],
      panelWidth: 300,
      sampleRate: 8,
    });
  });

  test.each([
    ["the spectrogram is switched off", { graphs: { showSpectrogram: false, showWaveform: true } }],
    ["no file is open", { document: { ...sources().document, activeFile: null } }],
  ])("plans nothing when %s", (_name, patch) => {
    expect(spectrogramPlanInputs(sources(patch)).showSpectrogram).toBe(false);
  });

  test("reads beyond memory only through a timeline, whose id and length key the source", () => {
    expect(spectrogramPlanInputs(sources()).readRange).toBeNull();
    const timeline = { id: "timeline-1", length: 8 };
    const inputs = spectrogramPlanInputs(
      sources({ document: { ...sources().document, timeline } }),
    );
    expect(inputs.readRange).toBe(reader);
    expect(inputs.timelineId).toBe("timeline-1");
    expect(inputs.timelineLength).toBe(8);
  });
});

describe("drawnFrequencyBand", () => {
  test.each([
    [
      { frequencyMin: 0, frequencyMax: 0 },
      { frequencyMin: 0, frequencyMax: 4000 },
    ],
    [
      { frequencyMin: 1000, frequencyMax: 3000 },
      { frequencyMin: 1000, frequencyMax: 3000 },
    ],
    [
      { frequencyMin: 1000, frequencyMax: 9000 },
      { frequencyMin: 1000, frequencyMax: 4000 },
    ],
    [
      { frequencyMin: 5000, frequencyMax: 9000 },
      { frequencyMin: 4000, frequencyMax: 4000 },
    ],
  ])("%o at 8 kHz draws %o", (band, expected) => {
    expect(drawnFrequencyBand({ start: 0, duration: 1, ...band }, 8000)).toEqual(expected);
  });
});

describe("hasSpectrogramToDraw", () => {
  const drawable = { showSpectrogram: true, sampleRate: 384000, viewDuration: 1 };
  const band = { frequencyMin: 0, frequencyMax: 192000 };
  test.each([
    ["lanes, rate, duration and band", 1, drawable, band, true],
    ["the spectrogram hidden", 1, { ...drawable, showSpectrogram: false }, band, false],
    ["no lanes", 0, drawable, band, false],
    ["no sample rate", 1, { ...drawable, sampleRate: 0 }, band, false],
    ["no duration", 1, { ...drawable, viewDuration: 0 }, band, false],
    ["an empty band", 1, drawable, { frequencyMin: 22050, frequencyMax: 22050 }, false],
  ])("%s", (_name, lanes, inputs, drawnBand, expected) => {
    expect(hasSpectrogramToDraw(lanes, inputs, drawnBand)).toBe(expected);
  });
});
