import { afterEach, describe, expect, it, vi } from "vitest";
import { fileFrames } from "../../document/document-test-support";
import { runSections, designFilter } from "./audio-filter";
import { editingHarness } from "./editing-test-support";

afterEach(() => {
  vi.restoreAllMocks();
});

const RATE = 1000;

type Harness = Awaited<ReturnType<typeof editingHarness>>;
/** Frames [start, end) of the harness file's only channel. */
type FileFrames = (start: number, end: number) => Float32Array;

/** Frames [start, end) of a file channel, as the core reads them. */
function frames(
  file: Parameters<typeof fileFrames>[0],
  channel: number,
  start: number,
  end: number,
) {
  return fileFrames(file, start, end - start)[channel];
}

function concat(...parts: Float32Array[]): Float32Array {
  const out = new Float32Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

describe("editing commands on a document", () => {
  it("delete on the left panel of a stereo document zeroes the left channel and keeps time", async () => {
    const h = await editingHarness(2, RATE, 100);
    h.selection.select({ start: 0.01, end: 0.02, channel: 0 });
    await h.operations.deleteSelection();
    const [left, right] = await h.contents();
    expect(h.document.getSnapshot().duration).toBe(0.1);
    expect(left).toEqual(
      concat(frames(h.file, 0, 0, 10), new Float32Array(10), frames(h.file, 0, 20, 100)),
    );
    expect(right).toEqual(frames(h.file, 1, 0, 100));
  });

  it("delete without a channel removes the range from every channel, copying no audio", async () => {
    const h = await editingHarness(2, RATE, 100);
    h.selection.select({ start: 0.0105, end: 0.0195, channel: null });
    await h.operations.deleteSelection();
    const state = h.document.getSnapshot();
    // floor(10.5) to ceil(19.5): frames 10 … 19 go.
    expect(state.timeline?.length).toBe(90);
    expect(state.timeline?.segments.map((s) => s.kind)).toEqual(["file", "file"]);
    const [left] = await h.contents();
    expect(left).toEqual(concat(frames(h.file, 0, 0, 10), frames(h.file, 0, 20, 100)));
    expect(state.duration).toBe(0.09);
    expect(state.wavMetadata).toMatchObject({ sampleCount: 90, dataSize: 360, channels: 2 });
  });

  it("copy of the left channel pasted into a new blank file gives exactly the left channel", async () => {
    const h = await editingHarness(2, RATE, 100);
    h.selection.select({ start: 0.02, end: 0.05, channel: 0 });
    await h.operations.copySelection();
    h.operations.replaceChannels([new Float32Array(0)], RATE, false);
    await h.operations.pasteClipboard();
    const state = h.document.getSnapshot();
    expect(state.timeline?.channelCount).toBe(1);
    expect(await h.contents()).toEqual([frames(h.file, 0, 20, 50)]);
  });

  it("a one-channel clip pasted into one panel near the end is cut there; the document does not grow", async () => {
    const h = await editingHarness(2, RATE, 100);
    h.selection.select({ start: 0, end: 0.02, channel: 1 });
    await h.operations.copySelection();
    h.selection.select({ start: 0.09, end: 0.095, channel: 0 });
    await h.operations.pasteClipboard();
    const [left, right] = await h.contents();
    expect(left.length).toBe(100);
    expect(left).toEqual(concat(frames(h.file, 0, 0, 90), frames(h.file, 1, 0, 10)));
    expect(right).toEqual(frames(h.file, 1, 0, 100));
  });

  it("paste with neither marker nor selection appends the clip to every channel", async () => {
    const h = await editingHarness(2, RATE, 100);
    h.selection.select({ start: 0.03, end: 0.04, channel: 1 });
    await h.operations.copySelection();
    h.selection.select(null);
    await h.operations.pasteClipboard();
    const [left, right] = await h.contents();
    const clip = frames(h.file, 1, 30, 40);
    expect(left).toEqual(concat(frames(h.file, 0, 0, 100), clip));
    expect(right).toEqual(concat(frames(h.file, 1, 0, 100), clip));
  });

  it("paste goes to the marker before the selection's start, and never replaces the selection", async () => {
    const h = await editingHarness(1, RATE, 100);
    h.selection.select({ start: 0, end: 0.005, channel: null });
    await h.operations.cutSelection();
    expect(h.document.getSnapshot().audioClipboard).toEqual([frames(h.file, 0, 0, 5)]);
    h.selection.select({ start: 0.05, end: 0.06, channel: null }, 0.0101);
    await h.operations.pasteClipboard();
    const [mono] = await h.contents();
    expect(mono).toEqual(
      concat(frames(h.file, 0, 5, 15), frames(h.file, 0, 0, 5), frames(h.file, 0, 15, 100)),
    );
  });

  it("silence and volume act on the selection's channel and clamp to full scale", async () => {
    const h = await editingHarness(2, RATE, 100);
    h.selection.select({ start: 0.01, end: 0.02, channel: 1 });
    h.operations.settings.update({ volumePercent: 1000, editPopup: "volume" });
    await h.operations.applyVolume();
    expect(h.operations.settings.getSnapshot().editPopup).toBeNull();
    let [left, right] = await h.contents();
    expect(left).toEqual(frames(h.file, 0, 0, 100));
    const expected = frames(h.file, 1, 10, 20).map((v) => Math.max(-1, Math.min(1, v * 10)));
    expect(right.subarray(10, 20)).toEqual(expected);
    expect(right.subarray(20)).toEqual(frames(h.file, 1, 20, 100));

    h.selection.select({ start: 0.05, end: 0.06, channel: null });
    await h.operations.silenceSelection();
    [left, right] = await h.contents();
    expect(left.subarray(50, 60)).toEqual(new Float32Array(10));
    expect(right.subarray(50, 60)).toEqual(new Float32Array(10));
  });

  it("a filter changes only the selected samples; everything outside stays bit-identical", async () => {
    const h = await editingHarness(1, 384000, 20000);
    h.selection.select({ start: 0.01, end: 0.03, channel: null });
    h.operations.settings.update({
      filter: { kind: "lowpass", family: "elliptic", order: 4, frequency: 10000 },
    });
    await h.operations.applyFilter();
    const [mono] = await h.contents();
    expect(mono.subarray(0, 3840)).toEqual(frames(h.file, 0, 0, 3840));
    expect(mono.subarray(11520)).toEqual(frames(h.file, 0, 11520, 20000));
    const sections = designFilter(
      { kind: "lowpass", family: "elliptic", order: 4, frequency: 10000 },
      384000,
    );
    expect(mono.subarray(3840, 11520)).toEqual(
      runSections(sections, frames(h.file, 0, 3840, 11520)),
    );
  });

  it("undo after three edits restores the three states in reverse order, then does nothing", async () => {
    const h = await editingHarness(1, RATE, 100);
    const states = [h.document.getSnapshot()];
    for (const [start, end] of [
      [0.01, 0.02],
      [0.03, 0.05],
      [0, 0.01],
    ]) {
      h.selection.select({ start, end, channel: null });
      await h.operations.deleteSelection();
      states.push(h.document.getSnapshot());
    }
    expect(h.operations.availability().canUndo).toBe(true);
    for (let i = 2; i >= 0; i -= 1) {
      h.operations.undoLastEdit();
      const now = h.document.getSnapshot();
      const then = states[i];
      expect(now.timeline).toBe(then.timeline);
      expect(now.channels).toBe(then.channels);
      expect(now.wavMetadata).toBe(then.wavMetadata);
      expect([now.duration, now.isDirty, now.sampleRate, now.audioWindowStartSample]).toEqual([
        then.duration,
        then.isDirty,
        then.sampleRate,
        then.audioWindowStartSample,
      ]);
      expect(now.undoHistory).toEqual(then.undoHistory);
    }
    expect(h.operations.availability().canUndo).toBe(false);
    const last = h.document.getSnapshot();
    h.operations.undoLastEdit();
    expect(h.document.getSnapshot()).toBe(last);
  });

  it("history snapshots are values that later edits never change", async () => {
    const h = await editingHarness(1, RATE, 100);
    h.selection.select({ start: 0.01, end: 0.02, channel: null });
    await h.operations.silenceSelection();
    const snapshot = h.document.getSnapshot().undoHistory[0];
    const frozen = { ...snapshot, channels: snapshot.channels.map((c) => c.slice()) };
    h.selection.select({ start: 0, end: 0.1, channel: null });
    h.operations.settings.update({ volumePercent: 0 });
    await h.operations.applyVolume();
    h.selection.select({ start: 0.02, end: 0.04, channel: null });
    await h.operations.cutSelection();
    expect(h.document.getSnapshot().undoHistory[0]).toEqual(frozen);
  });

  it("commits: playhead back to 0, selection and marker cleared, playback given the whole document", async () => {
    const h = await editingHarness(1, RATE, 100);
    h.selection.select({ start: 0.01, end: 0.02, channel: null }, 0.05);
    await h.operations.silenceSelection();
    const state = h.document.getSnapshot();
    expect(state.isDirty).toBe(true);
    expect(h.selection.state.temporalSelection).toBeNull();
    expect(h.selection.state.selectionMarker).toBeNull();
    expect(h.host.times).toEqual([0]);
    expect([h.host.playheadHides, h.host.tileCacheClears]).toEqual([1, 1]);
    expect(h.host.playback.at(-1)?.channels).toBe(state.channels);
  });

  it("an edit of a long document keeps the file segments and holds only a window", async () => {
    const frameCount = 5_000_000;
    const h = await editingHarness(1, 100000, frameCount, { start: 3_000_000, count: 1_000_000 });
    h.selection.select({ start: 1, end: 2, channel: null });
    await h.operations.deleteSelection();
    const state = h.document.getSnapshot();
    expect(state.timeline?.segments.every((s) => s.kind === "file")).toBe(true);
    expect(state.timeline?.length).toBe(4_900_000);
    expect(state.audioWindowStartSample).toBe(3_000_000);
    expect(state.channels[0].length).toBe(1_000_000);
    expect(state.channels[0].subarray(0, 4)).toEqual(frames(h.file, 0, 3_100_000, 3_100_004));
    expect(h.host.playback.at(-1)?.channels).toEqual([]);
  });

  it("select sequence takes the whole document on the channel of the last click", async () => {
    const h = await editingHarness(2, RATE, 250);
    h.selection.state = { ...h.selection.state, selectionChannel: 1, selectionMarker: 0.1 };
    h.operations.selectEntireSequence();
    expect(h.selection.state.temporalSelection).toEqual({ start: 0, end: 0.25, channel: 1 });
    expect(h.selection.state.selectionMarker).toBeNull();
  });

  it("commands without a selection, an empty clipboard or an empty history do nothing", async () => {
    const h = await editingHarness(1, RATE, 100);
    const before = h.document.getSnapshot();
    h.selection.select({ start: 0.05, end: 0.05, channel: null });
    await h.operations.cutSelection();
    await h.operations.deleteSelection();
    await h.operations.pasteClipboard();
    h.operations.undoLastEdit();
    expect(h.document.getSnapshot()).toBe(before);
    expect(h.operations.availability()).toEqual({
      hasSelection: false,
      canPaste: false,
      canUndo: false,
      hasDocument: true,
    });
  });
});

describe("operations that fail or are superseded", () => {
  it("a failed read leaves the document unchanged and says so", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const h = await editingHarness(1, RATE, 100);
    h.core.refusedRanges.add("/rec/a.wav");
    h.selection.select({ start: 0.01, end: 0.02, channel: null });
    const before = h.document.getSnapshot();
    await h.operations.silenceSelection();
    await h.operations.copySelection();
    expect(h.document.getSnapshot()).toBe(before);
    expect(h.host.errors).toEqual(["error.audioEdit", "error.copySelection"]);
    expect(error.mock.calls.map((call) => call[0])).toEqual([
      "Unable to apply the audio edit.",
      "Unable to copy the selection.",
    ]);
  });

  it("the last operation started wins: an undo drops an edit still reading, and its snapshot", async () => {
    const h = await editingHarness(1, RATE, 100);
    h.selection.select({ start: 0, end: 0.01, channel: null });
    await h.operations.deleteSelection();
    const afterDelete = h.document.getSnapshot();
    h.selection.select({ start: 0.01, end: 0.02, channel: null });
    const release = h.core.hold("/rec/a.wav");
    const silencing = h.operations.silenceSelection();
    h.operations.undoLastEdit();
    release();
    await silencing;
    const state = h.document.getSnapshot();
    expect(state.timeline).toBe(afterDelete.undoHistory[0].timeline);
    expect(state.undoHistory).toEqual([]);
  });

  it("a copy started while an edit reads wins over the edit", async () => {
    const h = await editingHarness(1, RATE, 100);
    h.selection.select({ start: 0.01, end: 0.02, channel: null });
    const release = h.core.hold("/rec/a.wav");
    const silencing = h.operations.silenceSelection();
    const copying = h.operations.copySelection();
    release();
    await Promise.all([silencing, copying]);
    expect(h.document.getSnapshot().undoHistory).toEqual([]);
    expect(h.document.getSnapshot().audioClipboard).toEqual([frames(h.file, 0, 10, 20)]);
  });

  it.each([
    {
      pressed: "copy",
      press: (h: Harness) => h.operations.copySelection(),
      // The selection stays; the clip goes in at its start.
      after: (f: FileFrames) => concat(f(0, 10), f(10, 20), f(10, 100)),
    },
    {
      pressed: "cut",
      press: (h: Harness) => h.operations.cutSelection(),
      // The cut clears the selection; the clip goes at the end.
      after: (f: FileFrames) => concat(f(0, 10), f(20, 100), f(10, 20)),
    },
  ])("a paste pressed while a $pressed still reads pastes what it reads", async (c) => {
    const h = await editingHarness(1, RATE, 100);
    h.selection.select({ start: 0.05, end: 0.06, channel: null });
    await h.operations.copySelection();
    h.selection.select({ start: 0.01, end: 0.02, channel: null });
    const release = h.core.hold("/rec/a.wav");
    const filling = c.press(h);
    const pasting = h.operations.pasteClipboard();
    release();
    await Promise.all([filling, pasting]);
    expect(h.document.getSnapshot().audioClipboard).toEqual([frames(h.file, 0, 10, 20)]);
    expect(await h.contents()).toEqual([c.after((start, end) => frames(h.file, 0, start, end))]);
  });

  it("replacing the channels gives playback the channels only if nothing started since", async () => {
    const h = await editingHarness(1, RATE, 100);
    const blank = [new Float32Array(0)];
    h.operations.replaceChannels(blank, 48000);
    expect(h.document.getSnapshot().undoHistory).toHaveLength(1);
    expect(h.host.fits).toEqual([{ duration: 0, sampleRate: 48000 }]);
    h.host.deferred.shift()?.();
    expect(h.host.playback.at(-1)?.channels).toBe(blank);
    h.operations.replaceChannels(blank, 48000, false);
    h.operations.undoLastEdit();
    const installs = h.host.playback.length;
    h.host.deferred.shift()?.();
    expect(h.host.playback.length).toBe(installs);
  });
});
