import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocumentSnapshot } from "./audio-document-store";
import {
  documentHarness,
  fileNode,
  firstMismatch,
  patternFile,
  patternSample,
} from "./document-test-support";
import {
  createBufferTimeline,
  createFileTimeline,
  deleteTimelineRange,
  insertChannels,
  readTimelineRange,
  replaceTimelineRange,
  type EditTimeline,
} from "./edit-timeline";
import { fileNameOf, historyAfterRewrite } from "./save-file";
import { decodeWavBytes } from "./wav-codec";

afterEach(() => {
  vi.restoreAllMocks();
});

/** One step of 16-bit PCM. */
const LSB = 1 / 32768;

function snapshotOf(timeline: EditTimeline | null): DocumentSnapshot {
  return {
    audioWindowStartSample: 0,
    channels: [],
    duration: 0,
    isDirty: true,
    sampleRate: 1000,
    timeline,
    wavMetadata: null,
  };
}

describe("saving a document with a timeline", () => {
  it("keeps the file's sample format (24-bit stereo) and rate, and takes the written name", async () => {
    const { core, host, controller, store } = documentHarness({
      "/rec/a.wav": patternFile(2, 96000, 1000, 24),
    });
    await controller.openFile(fileNode("/rec/a.wav"));
    store.dispatch({ type: "set-dirty", value: true });
    core.saveDialogAnswer = "/out/night 1.wav";

    await expect(controller.saveCurrentFile(true)).resolves.toBe(true);

    const call = core.saveCalls[0];
    // The recorder's metadata chunks come from the file the document was opened from.
    expect(call).toMatchObject({ path: "/rec/a.wav", saveAs: true, keepChunksFrom: "/rec/a.wav" });
    expect(call.bytes).toBeInstanceOf(Uint8Array);
    const decoded = decodeWavBytes(call.bytes);
    expect(decoded.metadata).toEqual({
      audioFormat: 1,
      channels: 2,
      sampleRate: 96000,
      byteRate: 576000,
      blockAlign: 6,
      bitsPerSample: 24,
    });
    expect(firstMismatch(decoded.channels[1], patternFile(2, 96000, 1000), 1, 0)).toBe(-1);
    const state = store.getSnapshot();
    expect(state.activeFile).toEqual(fileNode("/out/night 1.wav"));
    expect(state.wavMetadata).toEqual({
      audioFormat: 1,
      channels: 2,
      sampleRate: 96000,
      byteRate: 576000,
      blockAlign: 6,
      bitsPerSample: 24,
      dataSize: 6000,
      duration: 1000 / 96000,
      sampleCount: 1000,
    });
    expect(state.isDirty).toBe(false);
    expect(host.menuCloses).toBe(1);
  });

  it("reads the rewritten file, not the old positions, after saving an edited partial document over itself", async () => {
    // Too large to hold whole: 8,400,000 frames × 4 bytes exceeds 32 MiB.
    const original = patternFile(1, 384000, 8_400_000);
    const { core, controller, store } = documentHarness({ "/rec/big.wav": original });
    await controller.openFile(fileNode("/rec/big.wav"));
    const opened = store.getSnapshot();
    expect(opened.channels[0].length).toBe(2_000_000);

    const base = opened.timeline as EditTimeline;
    const cut = deleteTimelineRange(base, { start: 100, end: 1100 });
    const edited = replaceTimelineRange(cut, { start: 5000, end: 5004 }, [
      // Full scale and 0.3 have no exact 16-bit code: the file holds them one step lower.
      Float32Array.from([1, -0.5, 0.3, -0.25]),
    ]);
    // The window an edit leaves: the edited timeline's first 2,000,000 frames.
    const window = await readTimelineRange(edited, 0, 2_000_000, (path, start, count) =>
      core.readWavSampleRange(path, start, count),
    );
    store.dispatch(
      { type: "set-history", value: [{ ...snapshotOf(base), sampleRate: 384000 }] },
      { type: "set-timeline", value: edited },
      { type: "set-channels", value: window.channels },
      { type: "set-dirty", value: true },
    );

    await expect(controller.saveCurrentFile()).resolves.toBe(true);
    expect(core.saveCalls[0].path).toBe("/rec/big.wav");
    const written = core.files.get("/rec/big.wav") ?? original;
    expect(written).not.toBe(original);
    expect(written.frames).toBe(8_399_000);

    const state = store.getSnapshot();
    expect(state.isDirty).toBe(false);
    expect(state.timeline?.length).toBe(8_399_000);
    // The history's timeline read the old file; it cannot be restored any more.
    expect(state.undoHistory).toEqual([]);
    expect(firstMismatch(state.channels[0], written, 0, state.audioWindowStartSample)).toBe(-1);

    for (const [start, count] of [
      [0, 6000],
      [1_999_000, 2000],
      [8_397_000, 2000],
    ]) {
      const block = await controller.readAudioRange(start, count);
      expect(block.sampleCount).toBe(count);
      expect(firstMismatch(block.channels[0], written, 0, start)).toBe(-1);
    }
    // And the written file holds the edited document.
    const head = (await controller.readAudioRange(0, 6000)).channels[0];
    expect(head[99]).toBeCloseTo(patternSample(0, 99), 4);
    expect(Math.abs(head[200] - patternSample(0, 1200))).toBeLessThanOrEqual(LSB);
    expect(Array.from(head.subarray(5000, 5004))).toEqual([
      32767 / 32768,
      -0.5,
      9830 / 32768,
      -0.25,
    ]);
  });

  it("keeps the history when saving to another file", async () => {
    const { core, controller, store } = documentHarness({
      "/rec/a.wav": patternFile(1, 8000, 800),
    });
    await controller.openFile(fileNode("/rec/a.wav"));
    const base = store.getSnapshot().timeline as EditTimeline;
    store.dispatch(
      { type: "set-history", value: [snapshotOf(base)] },
      { type: "set-timeline", value: deleteTimelineRange(base, { start: 0, end: 10 }) },
    );
    core.saveDialogAnswer = "/rec/copy.wav";
    await controller.saveCurrentFile(true);
    const state = store.getSnapshot();
    expect(state.undoHistory).toHaveLength(1);
    expect(state.timeline?.segments).toMatchObject([{ kind: "file", path: "/rec/copy.wav" }]);
  });

  it("asks where to save a blank document", async () => {
    const { core, controller, store } = documentHarness();
    controller.createBlankFile();
    core.saveDialogAnswer = "/rec/new.wav";
    await expect(controller.saveCurrentFile()).resolves.toBe(true);
    expect(core.saveCalls[0]).toMatchObject({ path: null, saveAs: false });
    expect(core.saveCalls[0].keepChunksFrom).toBeUndefined();
    expect(core.saveCalls[0].bytes.byteLength).toBe(44);
    expect(store.getSnapshot().activeFile).toEqual(fileNode("/rec/new.wav"));
    expect(store.getSnapshot().wavMetadata).toMatchObject({ sampleCount: 0, dataSize: 0 });
  });
});

describe("streaming a long document to the core", () => {
  it("names the file's stretches for the core to copy and sends held samples in pieces of at most 2,000,000 frames", async () => {
    const { core, controller, store } = documentHarness({
      "/rec/long.wav": patternFile(1, 384000, 30_000, 24),
    });
    await controller.openFile(fileNode("/rec/long.wav"));
    const base = store.getSnapshot().timeline as EditTimeline;
    // A pasted clip longer than one piece: it goes in two.
    const held = Float32Array.from({ length: 2_100_000 }, (_, i) => ((i % 200) - 100) / 128);
    const edited = insertChannels(deleteTimelineRange(base, { start: 10, end: 20 }), 1000, [held]);
    store.dispatch({ type: "set-timeline", value: edited }, { type: "set-dirty", value: true });
    const readsBefore = core.rangeReads.length;
    core.saveDialogAnswer = "/out/long.wav";

    await expect(controller.saveCurrentFile(true)).resolves.toBe(true);
    expect(core.frameCopies).toEqual([
      { path: "/rec/long.wav", startSample: 0, sampleCount: 10 },
      { path: "/rec/long.wav", startSample: 20, sampleCount: 990 },
      { path: "/rec/long.wav", startSample: 1010, sampleCount: 28_990 },
    ]);
    // The recording's samples never came through the page.
    expect(core.rangeReads.slice(readsBefore).filter((r) => r.path === "/rec/long.wav")).toEqual(
      [],
    );
    expect(core.largestPiece).toBe(2_000_000 * 3);
    const written = core.files.get("/out/long.wav");
    expect(written?.frames).toBe(2_129_990);
    expect(written?.bitsPerSample).toBe(24);
    const expected = patternFile(1, 384000, 30_000);
    const heldCopy = { ...expected, sample: (_: number, f: number) => held[f] };
    for (const [start, count, source, from] of [
      [0, 10, expected, 0],
      [10, 990, expected, 20],
      [1000, 100, heldCopy, 0],
      [2_000_990, 20, heldCopy, 1_999_990],
      [2_100_990, 10, heldCopy, 2_099_990],
      [2_101_000, 1000, expected, 1010],
      [2_128_990, 1000, expected, 29_000],
    ] as const) {
      const block = await controller.readAudioRange(start, count);
      expect(firstMismatch(block.channels[0], source, 0, from)).toBe(-1);
    }
  });

  it("a piece that cannot be written abandons the save: the previous file stays", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const original = patternFile(1, 384000, 4_500_000);
    const { core, host, controller, store } = documentHarness({ "/rec/long.wav": original });
    await controller.openFile(fileNode("/rec/long.wav"));
    const base = store.getSnapshot().timeline as EditTimeline;
    store.dispatch(
      { type: "set-timeline", value: deleteTimelineRange(base, { start: 0, end: 5 }) },
      { type: "set-dirty", value: true },
    );
    core.failAppendAfter = 2;
    await expect(controller.saveCurrentFile()).resolves.toBe(false);
    expect(core.files.get("/rec/long.wav")).toBe(original);
    expect([core.abortedSaves, core.sessions.size]).toEqual([1, 0]);
    expect(host.error).toBe("error.saveWav");
    expect(store.getSnapshot().isDirty).toBe(true);
  });
});

describe("a save that does not happen", () => {
  it("is silent when the dialog is cancelled", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { core, host, controller, store } = documentHarness();
    controller.createBlankFile();
    store.dispatch({ type: "set-dirty", value: true });
    const before = store.getSnapshot();
    core.saveDialogAnswer = null;
    await expect(controller.saveCurrentFile()).resolves.toBe(false);
    expect(store.getSnapshot()).toBe(before);
    expect(host.error).toBeNull();
    expect(error).not.toHaveBeenCalled();
  });

  it("shows a failed write", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { core, host, controller, store } = documentHarness({
      "/a.wav": patternFile(1, 8000, 8),
    });
    await controller.openFile(fileNode("/a.wav"));
    store.dispatch({ type: "set-dirty", value: true });
    core.failSave = "Permission denied (os error 13)";
    await expect(controller.saveCurrentFile()).resolves.toBe(false);
    expect(host.error).toBe("error.saveWav");
    expect(error).toHaveBeenCalledWith(
      "Unable to save the WAV file.",
      expect.objectContaining({ message: "Permission denied (os error 13)" }),
    );
    expect(store.getSnapshot().isDirty).toBe(true);
  });

  it("answers false with no document", async () => {
    const { core, controller } = documentHarness();
    await expect(controller.saveCurrentFile()).resolves.toBe(false);
    expect(core.saveCalls).toEqual([]);
  });
});

describe("saving a document without a timeline", () => {
  function documentOf(sampleCount: number | undefined) {
    const harness = documentHarness();
    harness.store.dispatch(
      { type: "set-active-file", value: fileNode("/rec/a.wav") },
      {
        type: "set-channels",
        value: [Float32Array.from({ length: 10 }, (_, i) => i * 0.25), new Float32Array(10)],
      },
      { type: "set-sample-rate", value: 22050 },
      {
        type: "set-metadata",
        value: {
          audioFormat: 3,
          channels: 2,
          sampleRate: 22050,
          byteRate: 352800,
          blockAlign: 16,
          bitsPerSample: 64,
          sampleCount,
        },
      },
      { type: "set-dirty", value: true },
    );
    return harness;
  }

  it("refuses to write a partial preview over the file", async () => {
    const { core, host, controller } = documentOf(1000);
    await expect(controller.saveCurrentFile()).resolves.toBe(false);
    expect(core.saveCalls).toEqual([]);
    expect(host.error).toBe("error.partialPreviewSave");
  });

  it("writes the samples in memory as 64-bit float, unclipped, and keeps the format fields only", async () => {
    const { core, controller, store } = documentOf(10);
    await expect(controller.saveCurrentFile()).resolves.toBe(true);
    // The recorder's metadata chunks of the file it came from are kept.
    expect(core.saveCalls[0]).toMatchObject({ path: "/rec/a.wav", keepChunksFrom: "/rec/a.wav" });
    expect(core.saveCalls[0].bytes.byteLength).toBe(44 + 10 * 2 * 8);
    expect(Array.from(decodeWavBytes(core.saveCalls[0].bytes).channels[0])).toEqual(
      Array.from({ length: 10 }, (_, i) => i * 0.25),
    );
    expect(store.getSnapshot().wavMetadata).toEqual({
      audioFormat: 3,
      channels: 2,
      sampleRate: 22050,
      byteRate: 352800,
      blockAlign: 16,
      bitsPerSample: 64,
    });
    expect(store.getSnapshot().isDirty).toBe(false);
  });
});

describe("historyAfterRewrite", () => {
  const onP = snapshotOf(
    createFileTimeline("/p.wav", { sampleRate: 1000, channels: 1, sampleCount: 10 }),
  );
  const onQ = snapshotOf(
    createFileTimeline("/q.wav", { sampleRate: 1000, channels: 1, sampleCount: 10 }),
  );
  const inMemory = snapshotOf(createBufferTimeline([new Float32Array(4)], 1000));
  const later = snapshotOf(null);
  const history = [onP, inMemory, onQ, later];

  it.each([
    ["/p.wav", [inMemory, onQ, later]],
    ["/q.wav", [later]],
    ["/r.wav", history],
  ])("after rewriting %s keeps only what can still be restored", (path, expected) => {
    expect(historyAfterRewrite(history, path)).toEqual(expected);
  });
});

describe("fileNameOf", () => {
  it.each([
    ["/rec/night/a.wav", "a.wav"],
    ["C:\\rec\\b.wav", "b.wav"],
    ["/rec\\mixed/c.wav", "c.wav"],
    ["plain.wav", "plain.wav"],
  ])("takes the name of %s", (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });
});
