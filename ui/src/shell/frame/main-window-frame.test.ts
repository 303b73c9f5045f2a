import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeDocumentCore, fileNode, patternFile } from "../../document/document-test-support";
import type { Language } from "../../i18n/translate";
import { memoryStorage } from "../../storage/memory-storage";
import { SettingsStore } from "../settings/settings-store";
import { fakeShell } from "../windows/fake-window-shell";
import { ERROR_LINE_DURATION_MS } from "./error-line";
import { MainWindowFrame, type FrameHooks } from "./main-window-frame";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function setup(options: { language?: Language; hooks?: FrameHooks } = {}) {
  const core = new FakeDocumentCore();
  const storage = memoryStorage(options.language ? { "veloran-language": options.language } : {});
  const settings = new SettingsStore({
    storage,
    colorScheme: { prefersDark: () => false, subscribe: () => () => undefined },
    host: {
      frequencyContext: () => ({ frequencyMin: 0, frequencyMax: 0, sampleRate: 38400 }),
      setFrequencyBand: () => undefined,
      broadcastLanguage: () => undefined,
      broadcastTheme: () => undefined,
    },
  });
  const shell = fakeShell();
  const focus = vi.fn(async () => undefined);
  const opened: string[] = [];
  const frame = new MainWindowFrame({
    settings,
    commands: core,
    storage,
    bus: shell.bus,
    selectAudioDirectory: async () => ({
      name: "night",
      path: "/night",
      kind: "directory",
      children: [fileNode("/night/a.wav")],
    }),
    focusWindow: focus,
    readAppIcon: async () => new Uint8Array([137, 80, 78, 71]),
    openExternalUrl: async (url: string) => {
      if (url.startsWith("bad:")) throw new Error("xdg-open failed");
      opened.push(url);
    },
    hooks: options.hooks,
  });
  return { core, storage, settings, shell, focus, opened, frame, store: frame.document.store };
}

/** A document with an unsaved edit on an opened file. */
async function dirtyDocument(context: ReturnType<typeof setup>, path = "/rec/a.wav") {
  context.core.files.set(path, patternFile(1, 44100, 100));
  await context.frame.document.openFile(fileNode(path));
  context.store.dispatch({ type: "set-dirty", value: true });
}

/** Saving yields to the event loop between chunks, so the fake clock has to run meanwhile. */
async function answerWithTimers(frame: MainWindowFrame, answer: "cancel" | "no" | "yes") {
  const answering = frame.answerUnsavedPrompt(answer);
  await vi.advanceTimersByTimeAsync(100);
  await answering;
}

describe("the error line", () => {
  it("clears itself 6000 ms after the latest error, which replaces the earlier one", async () => {
    const { frame } = setup({ language: "fr" });
    frame.showError("error.dropWav");
    await vi.advanceTimersByTimeAsync(4000);
    frame.showError("error.openWav");
    expect(frame.getSnapshot().errorText).toBe("Impossible d'ouvrir ce fichier WAV.");
    await vi.advanceTimersByTimeAsync(ERROR_LINE_DURATION_MS - 1);
    expect(frame.getSnapshot().errorText).toBe("Impossible d'ouvrir ce fichier WAV.");
    await vi.advanceTimersByTimeAsync(1);
    expect(frame.getSnapshot().errorText).toBe("");
  });

  it("is cleared at once by choosing a directory, which is not guarded", async () => {
    const context = setup();
    await dirtyDocument(context);
    context.frame.showError("error.saveWav");
    await context.frame.chooseFolder();
    const state = context.frame.getSnapshot();
    expect(state.errorText).toBe("");
    expect(state.unsaved.showUnsavedPrompt).toBe(false);
    expect(state.explorerTree?.path).toBe("/night");
    expect(context.storage.values.get("veloran-current-directory")).toBe("/night");
    expect(
      context.shell.log.some((entry) => entry.startsWith("emit audio-directory-changed")),
    ).toBe(true);
  });
});

describe("the unsaved-changes prompt", () => {
  it("opens the dialog at once on a clean document", async () => {
    const { core, frame, store } = setup();
    core.files.set("/rec/b.wav", patternFile(1, 44100, 10));
    core.chosenFile = fileNode("/rec/b.wav");
    frame.openFileDialog();
    await vi.runAllTimersAsync();
    expect(store.getSnapshot().activeFile?.path).toBe("/rec/b.wav");
  });

  it("holds a dropped file behind the prompt, runs it on No and drops it on Cancel", async () => {
    const context = setup();
    const { core, frame, store, focus } = context;
    await dirtyDocument(context);
    core.files.set("/rec/c.wav", patternFile(1, 44100, 10));
    frame.handleDragDrop({ type: "drop", paths: ["/rec/c.wav"], position: { x: 0, y: 0 } });
    expect(focus).toHaveBeenCalledTimes(1);
    expect(frame.getSnapshot().unsaved).toMatchObject({ showUnsavedPrompt: true, mode: "custom" });

    await frame.answerUnsavedPrompt("cancel");
    await vi.runAllTimersAsync();
    expect(store.getSnapshot().activeFile?.path).toBe("/rec/a.wav");

    frame.handleDragDrop({ type: "drop", paths: ["/rec/c.wav"], position: { x: 0, y: 0 } });
    await frame.answerUnsavedPrompt("no");
    await vi.runAllTimersAsync();
    expect(frame.getSnapshot().unsaved.showUnsavedPrompt).toBe(false);
    expect(store.getSnapshot().activeFile?.path).toBe("/rec/c.wav");
  });

  it("keeps the prompt and the document when Yes cannot save, and goes on once it can", async () => {
    const proceeded: string[] = [];
    const context = setup({ hooks: { proceedAfterPrompt: (mode) => proceeded.push(mode) } });
    const { core, frame, store } = context;
    await dirtyDocument(context);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    core.failSave = "Permission denied (os error 13)";
    frame.showUnsavedPrompt("quit");
    await answerWithTimers(frame, "yes");
    expect(frame.getSnapshot().unsaved.showUnsavedPrompt).toBe(true);
    expect(frame.getSnapshot().errorText).toBe("Unable to save the WAV file.");
    expect(store.getSnapshot().isDirty).toBe(true);
    expect(proceeded).toEqual([]);

    core.failSave = null;
    await answerWithTimers(frame, "yes");
    expect(frame.getSnapshot().unsaved.showUnsavedPrompt).toBe(false);
    expect(store.getSnapshot().isDirty).toBe(false);
    expect(proceeded).toEqual(["quit"]);
  });
});

describe("dropped files", () => {
  it("shows the localised error for a drop without a WAV file, and ignores other events", () => {
    const closeMenu = vi.fn();
    const { frame, focus } = setup({ hooks: { closeMenu } });
    frame.handleDragDrop({ type: "over", position: { x: 1, y: 1 } });
    expect(frame.getSnapshot().errorText).toBe("");
    frame.handleDragDrop({
      type: "drop",
      paths: ["/rec", "/rec/a.flac"],
      position: { x: 1, y: 1 },
    });
    expect(frame.getSnapshot().errorText).toBe("Drop a WAV file to open it in the application.");
    expect(closeMenu).toHaveBeenCalledTimes(1);
    expect(focus).not.toHaveBeenCalled();
  });
});

describe("the busy state", () => {
  it("stays busy after a load until the spectrogram's first tile, unless it is hidden", async () => {
    const { core, frame } = setup();
    core.files.set("/rec/d.wav", patternFile(1, 44100, 100));
    const release = core.hold("/rec/d.wav");
    const opening = frame.document.openFile(fileNode("/rec/d.wav"));
    expect(frame.getSnapshot()).toMatchObject({ loading: true, waitingForFirstTile: true });
    release();
    await opening;
    expect(frame.getSnapshot().loading).toBe(false);
    expect(frame.busy()).toBe(true);
    frame.setFirstTileDrawn(true);
    expect(frame.busy()).toBe(false);

    const again = frame.document.openFile(fileNode("/rec/d.wav"));
    expect(frame.getSnapshot().firstTileDrawn).toBe(false);
    await again;
    expect(frame.busy()).toBe(true);
    frame.setGraphs({ showSpectrogram: false, showWaveform: true });
    expect(frame.busy()).toBe(false);
  });
});

describe("a new blank file", () => {
  it("is one empty dirty channel at the rate in force, with an empty view", () => {
    const { frame, store, settings } = setup();
    frame.document.createBlankFile();
    const document = store.getSnapshot();
    expect(document.activeFile?.name).toBe("Veloran_file.wav");
    expect(document.channels.map((channel) => channel.length)).toEqual([0]);
    expect(document.isDirty).toBe(true);
    expect(document.timeline).not.toBeNull();
    expect(frame.getSnapshot().viewport).toMatchObject({
      start: 0,
      duration: 0,
      frequencyMax: 19200,
    });
    expect(frame.busy()).toBe(false);
    expect(settings.getSnapshot().applied.soundFormatSampleRate).toBe(38400);
  });
});

describe("the new-version badge", () => {
  it.each([
    ["https://example.org/veloran-1.4.0.deb", "", ["https://example.org/veloran-1.4.0.deb"]],
    ["bad:link", "Unable to open the download link.", []],
    // A release without a link: the click does nothing at all.
    [undefined, "", []],
  ])("opens %s, or shows %j", async (downloadUrl, error, expected) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { frame, opened } = setup();
    frame.setAvailableUpdate({ version: "1.4.0", downloadUrl });
    await frame.openUpdateDownload();
    expect(frame.getSnapshot().errorText).toBe(error);
    expect(opened).toEqual(expected);
  });
});

describe("the application icon", () => {
  it("becomes an image address, released when the window ends", async () => {
    const revoke = vi.spyOn(URL, "revokeObjectURL");
    const { frame } = setup();
    await frame.loadAppIcon();
    const url = frame.getSnapshot().appIconUrl;
    expect(url).toMatch(/^blob:/);
    frame.dispose();
    expect(revoke).toHaveBeenCalledWith(url);
  });
});
