import { afterEach, describe, expect, it, vi } from "vitest";
import type { Language } from "../../i18n/translate";
import type { ColorSchemeSource } from "./color-scheme";
import type { ClassToggle } from "./dyslexic-mode";
import type { KeyValueStorage } from "../../storage/key-value-storage";
import {
  audioInterpretationPreset,
  quickPresetChoice,
  SettingsStore,
  type FrequencyBand,
} from "./settings-store";
import type { Theme } from "../../settings/settings-types";

/**
 * A main window in miniature: storage, view band, event bus and root classes record what the
 * store does to them in one shared log, so tests can check the order of writes and events.
 */
function setup(
  options: {
    stored?: Record<string, string>;
    prefersDark?: boolean;
    view?: FrequencyBand;
    sampleRate?: number;
    failWrites?: boolean;
  } = {},
) {
  const log: string[] = [];
  const values = new Map(Object.entries(options.stored ?? {}));
  const storage: KeyValueStorage = {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => {
      if (options.failWrites) {
        throw new Error("QuotaExceededError");
      }
      log.push(`write ${key} ${value}`);
      values.set(key, value);
    },
    removeItem: (key) => {
      values.delete(key);
    },
  };
  const view = { ...(options.view ?? { frequencyMin: 0, frequencyMax: 0 }) };
  const sampleRate = options.sampleRate ?? 38400;
  const host = {
    frequencyContext: () => ({ ...view, sampleRate }),
    setFrequencyBand: (band: FrequencyBand) => {
      log.push(`band ${band.frequencyMin} ${band.frequencyMax}`);
      Object.assign(view, band);
    },
    broadcastLanguage: (language: Language) => log.push(`language-changed ${language}`),
    broadcastTheme: (theme: Theme) => log.push(`theme-changed ${theme}`),
  };
  let colorListener: ((dark: boolean) => void) | undefined;
  const colorScheme: ColorSchemeSource = {
    prefersDark: () => options.prefersDark ?? false,
    subscribe: (listener) => {
      colorListener = listener;
      return () => {
        colorListener = undefined;
      };
    },
  };
  const classes = new Set<string>();
  const rootClasses: ClassToggle = {
    toggle: (token, force) => {
      const on = force ?? !classes.has(token);
      if (on) {
        classes.add(token);
      } else {
        classes.delete(token);
      }
      return on;
    },
  };
  const store = new SettingsStore({ storage, host, colorScheme, rootClasses });
  const desktopPrefersDark = (dark: boolean) => colorListener?.(dark);
  const restart = () => new SettingsStore({ storage, host, colorScheme });
  return { store, log, values, view, classes, desktopPrefersDark, restart };
}

const writes = (log: string[]) => log.filter((entry) => entry.startsWith("write "));

afterEach(() => {
  vi.restoreAllMocks();
});

describe("SettingsStore band on apply", () => {
  it.each([
    // draft minimum, draft maximum, document sample rate → band put into the view
    [20000, 0, 384000, 20000, 192000],
    [200000, 100, 384000, 191999, 192000],
    [30000, 10000, 96000, 30000, 30001],
    [-500, 300000, 96000, 0, 48000],
  ])("(%d, %d) at %d Hz applies %d to %d", (minimum, maximum, rate, low, high) => {
    const { store, view } = setup({ sampleRate: rate });
    store.openSettings("spectrogram");
    store.updateDrafts({ draftFrequencyMin: minimum, draftFrequencyMax: maximum });
    store.applySettings(false);
    expect(view).toEqual({ frequencyMin: low, frequencyMax: high });
  });
});

describe("audio interpretation presets", () => {
  it.each([
    ["time-expansion", true, 10],
    ["audible", false, 1],
    ["ultrasonic", false, 1],
  ])("%s sets auto-detection %s and factor %d", (value, autoDetect, factor) => {
    expect(audioInterpretationPreset(value)).toEqual({
      autoDetectTimeExpansion: autoDetect,
      timeExpansionFactor: factor,
    });
  });

  it.each([
    [true, 10, false, "time-expansion"],
    [false, 1, false, "audible"],
    [true, 1, false, "custom"],
    [false, 10, false, "custom"],
    [true, 10, true, "custom"],
  ] as const)("auto %s, factor %d, mark %s shows %s", (autoDetect, factor, mark, choice) => {
    expect(
      quickPresetChoice({ autoDetectTimeExpansion: autoDetect, timeExpansionFactor: factor }, mark),
    ).toBe(choice);
  });
});

describe("SettingsStore start", () => {
  it("applies the stored values and drafts them with the start band", () => {
    const { store } = setup({
      stored: {
        "veloran-defaults": '{"fftSize":2048,"windowKind":"blackman"}',
        "veloran-ui-settings": '{"frequencyMin":15000,"frequencyMax":90000}',
        "veloran-language": "fr",
        "veloran-dyslexic-mode": "true",
      },
    });
    const { applied, drafts, settingsPanel } = store.getSnapshot();
    expect(applied).toMatchObject({
      fftSize: 2048,
      windowKind: "blackman",
      language: "fr",
      dyslexicMode: true,
      theme: "auto",
    });
    expect(applied).not.toHaveProperty("frequencyMin");
    expect(store.initialFrequencyBand).toEqual({ frequencyMin: 15000, frequencyMax: 90000 });
    expect(drafts).toMatchObject({
      draftSettings: { fftSize: 2048, windowKind: "blackman", overlap: 0, threshold: -120 },
      draftFrequencyMin: 0,
      draftFrequencyMax: 19200,
      language: "fr",
    });
    expect(settingsPanel).toBeNull();
  });

  it.each([
    ["auto", false, false],
    ["auto", true, true],
    ["dark", false, true],
    ["light", true, false],
  ] as const)("theme %s with a desktop preferring dark %s gives dark %s", (theme, dark, result) => {
    const { store, classes } = setup({ stored: { "veloran-theme": theme }, prefersDark: dark });
    expect(store.getSnapshot().darkTheme).toBe(result);
    expect(classes.has("dark-theme")).toBe(result);
  });
});

describe("SettingsStore settings window", () => {
  it("opens on a panel with drafts reset from the applied values and the view band", () => {
    const { store } = setup({ view: { frequencyMin: 2000, frequencyMax: 0 }, sampleRate: 96000 });
    store.updateDrafts({ gridColor: "#000000", draftFrequencyMin: 5 });
    store.setThreshold(-70);
    store.openSettings("spectrogram");
    const { drafts, settingsPanel } = store.getSnapshot();
    expect(settingsPanel).toBe("spectrogram");
    expect(drafts.gridColor).toBe("#8ea2b0");
    expect(drafts.draftSettings.threshold).toBe(-70);
    // an upper edge of 0 drafts the Nyquist frequency
    expect(drafts.draftFrequencyMin).toBe(2000);
    expect(drafts.draftFrequencyMax).toBe(48000);
  });

  it("stores every setting in order with the fields in order on Save as default", () => {
    const { store, log } = setup({ sampleRate: 384000 });
    store.openSettings("general");
    store.updateDrafts({
      draftSettings: { fftSize: 1024, windowKind: "parzen", overlap: 50, threshold: -90 },
      draftPowerSettings: {
        fftSize: 2048,
        windowKind: "cosine",
        logarithmic: false,
        continuousUpdate: true,
      },
      draftFrequencyMin: 20000,
      draftFrequencyMax: 0,
      dyslexicMode: true,
      language: "fr",
      theme: "dark",
      showHorizontalGrid: true,
      gridTimeStep: 0.5,
      gridOpacity: 0.4,
      spectrogramPalette: "solar",
      spectrogramContrast: -10,
      oscillogramDefaultDurationMs: 250,
      showRightChannel: false,
      soundFormatSampleRate: 0,
      timeExpansionFactor: 0.5,
    });
    log.length = 0;
    store.applySettings(true);

    expect(log).toEqual([
      "band 20000 192000",
      'write veloran-defaults {"fftSize":1024,"windowKind":"parzen","overlap":50,"threshold":-90}',
      "write veloran-dyslexic-mode true",
      "write veloran-language fr",
      "write veloran-theme dark",
      'write veloran-general-settings {"showVerticalGrid":false,"showHorizontalGrid":true,"gridTimeStep":0.5,"gridFrequencyStep":25000,"gridColor":"#8ea2b0","gridOpacity":0.4}',
      'write veloran-ui-settings {"frequencyMax":192000,"frequencyMin":20000,"spectrogramPalette":"solar","spectrogramContrast":-10,"spectrogramDefaultDurationMs":0,"oscillogramAmplitudeScale":"fixed","oscillogramDefaultDurationMs":250,"oscillogramLines":false,"oscillogramShowZeroLine":true,"showLeftChannel":true,"showRightChannel":false,"autoDetectTimeExpansion":true,"applyTimeExpansionToPlayback":false,"soundFormatSampleRate":1,"timeExpansionFactor":1,"powerSettings":{"fftSize":2048,"windowKind":"cosine","logarithmic":false,"continuousUpdate":true}}',
      "language-changed fr",
      "theme-changed dark",
    ]);
    const { applied, settingsPanel } = store.getSnapshot();
    expect(settingsPanel).toBeNull();
    expect(applied).toMatchObject({
      fftSize: 1024,
      windowKind: "parzen",
      soundFormatSampleRate: 1,
      timeExpansionFactor: 1,
      powerSettings: { fftSize: 2048, windowKind: "cosine" },
    });
  });

  it("loads at the next start what Save as default stored", () => {
    const { store, restart } = setup({ view: { frequencyMin: 1000, frequencyMax: 9000 } });
    store.setThreshold(-64);
    store.setSpectrogramContrast(7);
    store.setChannelVisibility(false, true);
    store.openSettings("power");
    store.updateDrafts({ gridColor: "#123456", spectrogramPalette: "glacier" });
    store.applySettings(true);
    const applied = store.getSnapshot().applied;

    const next = restart();
    expect(next.getSnapshot().applied).toEqual(applied);
    expect(next.initialFrequencyBand).toEqual({ frequencyMin: 1000, frequencyMax: 9000 });
    expect(applied).toMatchObject({
      threshold: -64,
      spectrogramContrast: 7,
      showLeftChannel: false,
    });
  });

  it("keeps Apply to session in force through Cancel and stores nothing", () => {
    const { store, log } = setup();
    store.openSettings("oscillogram");
    store.updateDrafts({ oscillogramLines: true, soundFormatSampleRate: 0 });
    store.applySettings(false);
    let state = store.getSnapshot();
    expect(state.settingsPanel).toBe("oscillogram");
    expect(state.applied.oscillogramLines).toBe(true);
    expect(state.applied.soundFormatSampleRate).toBe(1);
    // the window keeps its drafts as typed
    expect(state.drafts.soundFormatSampleRate).toBe(0);

    store.updateDrafts({ oscillogramShowZeroLine: false });
    store.closeSettings();
    state = store.getSnapshot();
    expect(state.settingsPanel).toBeNull();
    expect(state.applied).toMatchObject({ oscillogramLines: true, oscillogramShowZeroLine: true });

    store.openSettings("oscillogram");
    expect(store.getSnapshot().drafts).toMatchObject({
      oscillogramLines: true,
      oscillogramShowZeroLine: true,
      soundFormatSampleRate: 1,
    });
    expect(writes(log)).toEqual([]);
  });

  it("announces the language on every apply and the theme only when it changes", () => {
    const { store, log } = setup();
    store.openSettings("general");
    store.applySettings(false);
    store.updateDrafts({ theme: "light" });
    store.applySettings(false);
    store.applySettings(false);
    expect(log.filter((entry) => !entry.startsWith("band"))).toEqual([
      "language-changed en",
      "language-changed en",
      "theme-changed light",
      "language-changed en",
    ]);
  });

  it("stores a language chosen in the menu at once, before announcing it", () => {
    const { store, log, restart } = setup();
    store.openSettings("general");
    store.setLanguagePreference("fr");
    expect(log).toEqual(["write veloran-language fr", "language-changed fr"]);
    expect(store.getSnapshot().applied.language).toBe("fr");
    expect(store.getSnapshot().drafts.language).toBe("fr");
    expect(restart().getSnapshot().applied.language).toBe("fr");
  });

  it("keeps applied values in force when storage refuses the writes", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { store, log } = setup({ failWrites: true });
    store.openSettings("general");
    store.updateDrafts({ theme: "dark", gridOpacity: 0.8 });
    store.applySettings(true);
    expect(store.getSnapshot().applied).toMatchObject({ theme: "dark", gridOpacity: 0.8 });
    expect(store.getSnapshot().settingsPanel).toBeNull();
    expect(warn).toHaveBeenCalledTimes(6);
    expect(log).toContain("theme-changed dark");
  });
});

describe("SettingsStore quick preset", () => {
  it("marks the choice Custom when the auto-detect flag or factor is edited by hand", () => {
    const { store } = setup();
    const choice = () => {
      const { drafts, customPresetMark } = store.getSnapshot();
      return quickPresetChoice(drafts, customPresetMark);
    };
    store.openSettings("general");
    expect(choice()).toBe("time-expansion");

    store.updateDrafts({ soundFormatSampleRate: 44100 });
    expect(choice()).toBe("time-expansion");

    // equal to the preset again, but edited by hand
    store.updateDrafts({ timeExpansionFactor: 10 });
    expect(choice()).toBe("custom");

    store.chooseQuickPreset("audible");
    expect(store.getSnapshot().drafts).toMatchObject({
      autoDetectTimeExpansion: false,
      timeExpansionFactor: 1,
    });
    expect(choice()).toBe("audible");

    store.chooseQuickPreset("custom");
    expect(store.getSnapshot().drafts.timeExpansionFactor).toBe(1);
    expect(choice()).toBe("custom");

    store.closeSettings();
    store.openSettings("general");
    expect(choice()).toBe("time-expansion");
  });

  it("applies a preset from the menu to the session only", () => {
    const { store, log, restart } = setup({
      stored: { "veloran-ui-settings": '{"timeExpansionFactor":8}' },
    });
    store.applyAudioInterpretationPreset("audible");
    expect(store.getSnapshot().applied).toMatchObject({
      autoDetectTimeExpansion: false,
      timeExpansionFactor: 1,
    });
    expect(store.getSnapshot().drafts.timeExpansionFactor).toBe(1);
    expect(log).toEqual([]);
    expect(restart().getSnapshot().applied).toMatchObject({
      autoDetectTimeExpansion: true,
      timeExpansionFactor: 8,
    });
  });
});

describe("SettingsStore session setters and state", () => {
  it("sets the interpretation of an opened file with its drafts", () => {
    const { store } = setup();
    store.setSoundInterpretation(250000, 1);
    const { applied, drafts } = store.getSnapshot();
    expect([applied.soundFormatSampleRate, applied.timeExpansionFactor]).toEqual([250000, 1]);
    expect([drafts.soundFormatSampleRate, drafts.timeExpansionFactor]).toEqual([250000, 1]);
  });

  it.each([
    ["with its draft", true, 250000],
    ["leaving the draft", false, 38400],
  ])("sets the sound-format rate %s", (_name, alsoDraft, draftRate) => {
    const { store, log } = setup();
    const before = store.getSnapshot();
    store.setSoundFormatSampleRate(250000, alsoDraft);
    const { applied, drafts } = store.getSnapshot();
    expect(applied.soundFormatSampleRate).toBe(250000);
    expect(drafts.soundFormatSampleRate).toBe(draftRate);
    expect([applied.timeExpansionFactor, drafts.timeExpansionFactor]).toEqual([
      before.applied.timeExpansionFactor,
      before.drafts.timeExpansionFactor,
    ]);
    expect(log).toEqual([]);
  });

  it("sets the time-expansion factor with its draft, keeping the rate", () => {
    const { store } = setup();
    store.setTimeExpansionFactor(1);
    const { applied, drafts } = store.getSnapshot();
    expect([applied.timeExpansionFactor, drafts.timeExpansionFactor]).toEqual([1, 1]);
    expect([applied.soundFormatSampleRate, drafts.soundFormatSampleRate]).toEqual([38400, 38400]);
  });

  it.each([
    ["setThreshold", (store: SettingsStore) => store.setThreshold(-40), { threshold: -40 }],
    [
      "setSpectrogramContrast",
      (store: SettingsStore) => store.setSpectrogramContrast(25),
      { spectrogramContrast: 25 },
    ],
    [
      "setChannelVisibility",
      (store: SettingsStore) => store.setChannelVisibility(true, false),
      { showLeftChannel: true, showRightChannel: false },
    ],
  ])("%s changes the session and leaves drafts and storage alone", (_name, act, expected) => {
    const { store, log } = setup();
    const before = store.getSnapshot();
    act(store);
    const after = store.getSnapshot();
    expect(after.applied).toMatchObject(expected);
    expect(after.drafts).toBe(before.drafts);
    expect(log).toEqual([]);
  });

  it("replaces its state and notifies subscribers until they leave", () => {
    const { store } = setup();
    const listener = vi.fn();
    const unsubscribe = store.subscribe(listener);
    const before = store.getSnapshot();
    store.setThreshold(-50);
    expect(listener).toHaveBeenCalledTimes(1);
    expect(store.getSnapshot()).not.toBe(before);
    expect(before.applied.threshold).toBe(-120);
    unsubscribe();
    store.setThreshold(-60);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("follows the desktop's colour preference while the theme is auto", () => {
    const { store, classes, desktopPrefersDark } = setup();
    desktopPrefersDark(true);
    expect(store.getSnapshot().darkTheme).toBe(true);
    expect(classes.has("dark-theme")).toBe(true);

    store.openSettings("general");
    store.updateDrafts({ theme: "light" });
    store.applySettings(false);
    expect(classes.has("dark-theme")).toBe(false);
    desktopPrefersDark(false);
    desktopPrefersDark(true);
    expect(store.getSnapshot().darkTheme).toBe(false);

    store.dispose();
    store.updateDrafts({ theme: "auto" });
    store.applySettings(false);
    desktopPrefersDark(false);
    expect(store.getSnapshot().prefersDark).toBe(true);
  });

  it("puts the dyslexic class on the root while the mode is applied", () => {
    const { store, classes } = setup({ stored: { "veloran-dyslexic-mode": "true" } });
    expect(classes.has("dyslexic-mode")).toBe(true);
    store.openSettings("general");
    store.updateDrafts({ dyslexicMode: false });
    expect(classes.has("dyslexic-mode")).toBe(true);
    store.applySettings(false);
    expect(classes.has("dyslexic-mode")).toBe(false);
  });
});
