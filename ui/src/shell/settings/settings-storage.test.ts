import { describe, expect, it, vi } from "vitest";
import type { KeyValueStorage } from "../../storage/key-value-storage";
import {
  loadStoredSettings,
  readPowerSpectrumLoading,
  readSidebarWidth,
  type StoredSettings,
} from "./settings-storage";

function storageWith(values: Record<string, string>): KeyValueStorage {
  return {
    getItem: (key) => (Object.hasOwn(values, key) ? values[key] : null),
    setItem: () => {
      throw new Error("not expected");
    },
    removeItem: () => {
      throw new Error("not expected");
    },
  };
}

const defaults: StoredSettings = {
  spectrogram: { fftSize: 512, windowKind: "hann", overlap: 0, threshold: -120 },
  general: {
    showVerticalGrid: false,
    showHorizontalGrid: false,
    gridTimeStep: 1,
    gridFrequencyStep: 25000,
    gridColor: "#8ea2b0",
    gridOpacity: 0.25,
  },
  ui: {
    frequencyMax: 0,
    frequencyMin: 0,
    spectrogramPalette: "prism",
    spectrogramContrast: 0,
    spectrogramDefaultDurationMs: 0,
    oscillogramDefaultDurationMs: 0,
    oscillogramAmplitudeScale: "fixed",
    oscillogramLines: false,
    oscillogramShowZeroLine: true,
    showLeftChannel: true,
    showRightChannel: true,
    autoDetectTimeExpansion: true,
    applyTimeExpansionToPlayback: false,
    soundFormatSampleRate: 38400,
    timeExpansionFactor: 10,
    powerSettings: { fftSize: 512, windowKind: "hann", logarithmic: true, continuousUpdate: true },
  },
  theme: "auto",
  language: "en",
};

describe("loadStoredSettings", () => {
  it("gives every default from empty storage", () => {
    expect(loadStoredSettings(storageWith({}))).toEqual(defaults);
  });

  type Case = [string, Record<string, string>, (expected: StoredSettings) => void];
  const cases: Case[] = [
    [
      "a numeric text FFT size and an unknown window kind",
      { "veloran-defaults": '{"fftSize":"1024","windowKind":"kaiser"}' },
      (e) => (e.spectrogram = { ...e.spectrogram, fftSize: 1024 }),
    ],
    [
      "non-numeric spectrogram numbers and an FFT size outside the offered sizes",
      { "veloran-defaults": '{"fftSize":1000,"overlap":"abc","threshold":null,"extra":1}' },
      (e) => (e.spectrogram = { ...e.spectrogram, fftSize: 1000 }),
    ],
    [
      "a spectrogram record that is not JSON",
      { "veloran-defaults": "{fftSize:1024" },
      () => undefined,
    ],
    ["a stored array instead of a record", { "veloran-defaults": "[2048]" }, () => undefined],
    ["a stored null", { "veloran-general-settings": "null" }, () => undefined],
    [
      "only the older showGrid flag",
      { "veloran-general-settings": '{"showGrid":true}' },
      (e) => (e.general = { ...e.general, showVerticalGrid: true, showHorizontalGrid: true }),
    ],
    [
      "showGrid with a saved vertical flag",
      { "veloran-general-settings": '{"showGrid":true,"showVerticalGrid":false}' },
      (e) => (e.general = { ...e.general, showHorizontalGrid: true }),
    ],
    [
      "grid fields of the right and of the wrong type",
      {
        "veloran-general-settings":
          '{"gridColor":"#ff0000","gridTimeStep":0.5,"gridOpacity":"0.5","showVerticalGrid":"yes"}',
      },
      (e) => (e.general = { ...e.general, gridColor: "#ff0000", gridTimeStep: 0.5 }),
    ],
    [
      "a stored band, an unknown palette and scale, and a mistyped rate",
      {
        "veloran-ui-settings":
          '{"frequencyMax":"96000","frequencyMin":10000,"spectrogramPalette":"rainbow","oscillogramAmplitudeScale":"log","soundFormatSampleRate":"fast","timeExpansionFactor":1}',
      },
      (e) => (e.ui = { ...e.ui, frequencyMax: 96000, frequencyMin: 10000, timeExpansionFactor: 1 }),
    ],
    [
      "known palette and scale with the other fields as stored",
      {
        "veloran-ui-settings":
          '{"spectrogramPalette":"colorblindVivid","oscillogramAmplitudeScale":"auto","spectrogramDefaultDurationMs":-5,"showRightChannel":false,"spectrogramContrast":12}',
      },
      (e) =>
        (e.ui = {
          ...e.ui,
          spectrogramPalette: "colorblindVivid",
          oscillogramAmplitudeScale: "auto",
          spectrogramDefaultDurationMs: -5,
          showRightChannel: false,
          spectrogramContrast: 12,
        }),
    ],
    [
      "a partial power record",
      { "veloran-ui-settings": '{"powerSettings":{"fftSize":"2048","windowKind":"bad"}}' },
      (e) => (e.ui = { ...e.ui, powerSettings: { ...e.ui.powerSettings, fftSize: 2048 } }),
    ],
    [
      "a power record that is not a record",
      { "veloran-ui-settings": '{"powerSettings":"fast"}' },
      () => undefined,
    ],
    [
      "a valid theme and language",
      { "veloran-theme": "dark", "veloran-language": "fr" },
      (e) => {
        e.theme = "dark";
        e.language = "fr";
      },
    ],
    [
      "theme and language outside their lists",
      { "veloran-theme": "Dark", "veloran-language": "de" },
      () => undefined,
    ],
  ];

  it.each(cases)("loads %s", (_name, stored, adjust) => {
    const expected = structuredClone(defaults);
    adjust(expected);
    expect(loadStoredSettings(storageWith(stored))).toEqual(expected);
  });

  it("gives the defaults when storage cannot be read", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const failing: KeyValueStorage = {
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => undefined,
      removeItem: () => undefined,
    };
    expect(loadStoredSettings(failing)).toEqual(defaults);
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });
});

describe("readSidebarWidth", () => {
  it.each([
    [undefined, 260],
    ["300", 300],
    ["300.5", 300.5],
    ["100", 260],
    ["900", 520],
    ["wide", 260],
    ["", 260],
  ])("reads %j as %d", (text, expected) => {
    const storage = storageWith(text === undefined ? {} : { "veloran-sidebar-width": text });
    expect(readSidebarWidth(storage)).toBe(expected);
  });
});

describe("readPowerSpectrumLoading", () => {
  it.each([
    [undefined, false],
    ["true", true],
    ["false", false],
    ['"true"', false],
    ["yes", false],
  ])("reads %j as %s", (text, expected) => {
    const storage =
      text === undefined
        ? storageWith({})
        : storageWith({ "veloran-power-spectrum-loading": text });
    expect(readPowerSpectrumLoading(storage)).toBe(expected);
  });
});
