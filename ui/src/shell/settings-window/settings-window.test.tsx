import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { INITIAL_DOCUMENT_SAMPLE_RATE } from "../../document/audio-document-store";
import { LocalizationProvider } from "../../i18n/localization-context";
import type { Language } from "../../i18n/translate";
import type { SettingsPanel } from "../../settings/settings-types";
import { memoryStorage } from "../../storage/memory-storage";
import { SettingsStore, type FrequencyBand } from "../settings/settings-store";
import { SettingsWindow } from "./settings-window";
import {
  audioSummaryValues,
  calculatedSampleRateText,
  frequencyFieldBounds,
  interpretedNyquistText,
  numberFromField,
  sliderFillPercent,
  spectrogramSummaryValues,
  type SettingsDocument,
} from "./settings-window-model";

const NO_DOCUMENT: SettingsDocument = {
  activeFile: null,
  sampleRate: INITIAL_DOCUMENT_SAMPLE_RATE,
  channels: [],
  wavMetadata: null,
};

const STEREO_HEADER = {
  audioFormat: 1,
  channels: 2,
  sampleRate: 384000,
  byteRate: 2304000,
  blockAlign: 6,
  bitsPerSample: 24,
};

/** A stereo 384 kHz recording, 24 bits, as its header declares it. */
const STEREO: SettingsDocument = {
  activeFile: { name: "pip.wav", path: "/data/pip.wav", kind: "file", children: [] },
  sampleRate: 384000,
  channels: [new Float32Array(4), new Float32Array(4)],
  wavMetadata: STEREO_HEADER,
};

function store(sampleRate = 38400) {
  const view: FrequencyBand = { frequencyMin: 0, frequencyMax: 0 };
  return new SettingsStore({
    storage: memoryStorage(),
    colorScheme: { prefersDark: () => false, subscribe: () => () => undefined },
    host: {
      frequencyContext: () => ({ ...view, sampleRate }),
      setFrequencyBand: (band) => Object.assign(view, band),
      broadcastLanguage: () => undefined,
      broadcastTheme: () => undefined,
    },
  });
}

describe("number fields", () => {
  it.each([
    ["", 0],
    ["   ", 0],
    ["250000", 250000],
    ["7.5", 7.5],
    ["-3", -3],
    ["abc", 0],
  ])("%j gives the draft %d", (text, value) => {
    expect(numberFromField(text)).toBe(value);
  });

  it("an emptied rate or factor field stores 0 as draft, and applying puts 1 in force", () => {
    const settings = store();
    settings.openSettings("general");
    settings.updateDrafts({
      soundFormatSampleRate: numberFromField(""),
      timeExpansionFactor: numberFromField(""),
    });
    expect(settings.getSnapshot().drafts).toMatchObject({
      soundFormatSampleRate: 0,
      timeExpansionFactor: 0,
    });
    expect(calculatedSampleRateText(settings.getSnapshot().drafts, "en-US")).toBe("1");
    settings.applySettings(false);
    expect(settings.getSnapshot().applied).toMatchObject({
      soundFormatSampleRate: 1,
      timeExpansionFactor: 1,
    });
  });
});

describe("values the panels show", () => {
  it("bounds the frequency fields by 38,400 Hz without a document, by the file's rate with one", () => {
    expect(frequencyFieldBounds(NO_DOCUMENT)).toEqual({
      minimum: { min: 0, max: 19199 },
      maximum: { min: 1, max: 19200 },
    });
    // A closed file leaves its rate in the store; the bounds no longer follow it.
    expect(frequencyFieldBounds({ ...STEREO, activeFile: null }).maximum.max).toBe(19200);
    expect(frequencyFieldBounds(STEREO).maximum.max).toBe(192000);
  });

  it.each([
    // sound-format rate, factor → Nyquist shown for the 384 kHz file
    [384000, 1, "192.00 kHz"],
    [38400, 10, "192.00 kHz"],
    [384000, 10, "1920.00 kHz"],
  ])("shows the interpreted Nyquist for %d Hz × %d", (rate, factor, text) => {
    expect(
      interpretedNyquistText(STEREO, { soundFormatSampleRate: rate, timeExpansionFactor: factor }),
    ).toBe(text);
  });

  it("reads bits and channels from the header, else the document, else 16 bits and one channel", () => {
    expect(audioSummaryValues(STEREO, "fr-FR")).toEqual({
      sampleRate: "384 000",
      bits: 24,
      channels: 2,
    });
    const headerless = { ...STEREO, wavMetadata: null };
    expect(audioSummaryValues(headerless, "en-US")).toEqual({
      sampleRate: "384 000",
      bits: 16,
      channels: 2,
    });
    expect(audioSummaryValues(NO_DOCUMENT, "en-US").channels).toBe(1);
    // The spectrogram line counts the channels in memory, whatever the header says.
    const monoHeaderStereoData = {
      ...STEREO,
      wavMetadata: { ...STEREO_HEADER, channels: 1 },
    };
    expect(spectrogramSummaryValues(monoHeaderStereoData, "en-US").channels).toBe(2);
    expect(spectrogramSummaryValues(NO_DOCUMENT, "en-US").channels).toBe(1);
  });

  it.each([
    [-120, -120, -20, 0],
    [-70, -120, -20, 50],
    [0.25, 0, 1, 25],
    [60, -50, 50, 100],
    [-90, -50, 50, 0],
    [5, 5, 5, 0],
  ])("paints %d on %d…%d up to %d percent", (value, min, max, percent) => {
    expect(sliderFillPercent(value, min, max)).toBe(percent);
  });
});

function render(settings: SettingsStore, document: SettingsDocument, language: Language = "en") {
  const source = { subscribe: () => () => undefined, getSnapshot: () => document };
  return renderToStaticMarkup(
    <LocalizationProvider language={language}>
      <SettingsWindow store={settings} document={source} />
    </LocalizationProvider>,
  );
}

/** The attributes of the input inside the label that reads `label`. */
function field(markup: string, label: string): Record<string, string> {
  const start = markup.indexOf(`>${label}</span>`);
  expect(start, label).toBeGreaterThan(-1);
  const tag = /<(input|select)[^>]*>/.exec(markup.slice(start))?.[0] ?? "";
  return Object.fromEntries([...tag.matchAll(/([a-zA-Z-]+)="([^"]*)"/g)].map(([, k, v]) => [k, v]));
}

describe("the settings window", () => {
  it("shows nothing while no panel is open", () => {
    expect(render(store(), NO_DOCUMENT)).toBe("");
  });

  it.each<[SettingsPanel, string, string[]]>([
    [
      "general",
      "General",
      ["Interface", "Grids", "Audio interpretation", "Calculated sample rate: 384 000 Hz"],
    ],
    ["spectrogram", "Spectrogram", ["38 400 Hz file · 16 bits · 1 channel(s)", "If stereo"]],
    ["oscillogram", "Oscillogram and graphs", ["Display", "Fixed +/-1", "If stereo"]],
    ["power", "Power Spectrum", ["FFT window", "Logarithmic scale (dB)", "Continuous update"]],
  ])(
    "opens the %s panel with its title, texts and the three foot buttons",
    (panel, title, texts) => {
      const settings = store();
      settings.openSettings(panel);
      const markup = render(settings, NO_DOCUMENT);
      expect(markup).toContain(`<h2 id="settings-window-title">${title}</h2>`);
      expect(markup).toContain('aria-label="Cancel"');
      for (const text of texts) expect(markup).toContain(text);
      const buttons = [...markup.matchAll(/<button[^>]*>([^<]*)<\/button>/g)].map(([, t]) => t);
      expect(buttons).toEqual(["×", "Cancel", "Apply to session", "Save as default"]);
    },
  );

  it("carries the stated ranges and steps, with the frequency bounds of the open file", () => {
    const settings = store(384000);
    settings.openSettings("spectrogram");
    const markup = render(settings, STEREO);
    expect(field(markup, "Min. frequency")).toMatchObject({
      min: "0",
      max: "191999",
      step: "1000",
    });
    expect(field(markup, "Max. frequency")).toMatchObject({
      min: "1",
      max: "192000",
      step: "1000",
    });
    expect(field(markup, "Spectral threshold")).toMatchObject({
      min: "-120",
      max: "-20",
      step: "1",
      "aria-valuetext": "-120 dB",
    });
    expect(field(markup, "Contrast")).toMatchObject({ min: "-50", max: "50", step: "1" });
    expect(field(markup, "Initial duration (ms)")).toMatchObject({ min: "0", step: "1" });
    expect(field(markup, "Nyquist")).toMatchObject({ readOnly: "", value: "192.00 kHz" });
    expect(markup).toContain("384 000 Hz file · 24 bits · 2 channel(s) · WAV RIFF metadata");
  });

  it("shows Custom once the factor is edited by hand, and the French texts in French", () => {
    const settings = store();
    settings.openSettings("general");
    settings.updateDrafts({ timeExpansionFactor: 10 });
    const markup = render(settings, NO_DOCUMENT, "fr");
    const preset = markup.slice(markup.indexOf("Préréglage rapide"));
    expect(/<option value="2" selected="">([^<]*)</.exec(preset)?.[1]).toBe("Personnalisé");
    expect(field(markup, "Opacité de la grille")).toMatchObject({
      min: "0",
      max: "1",
      step: "0.05",
      "aria-valuetext": "25 %",
    });
  });
});
