import { describe, expect, it, vi } from "vitest";
import {
  AudioDocumentStore,
  audioDocumentReducer,
  INITIAL_AUDIO_DOCUMENT,
  type AudioDocumentAction,
  type AudioDocumentState,
} from "./audio-document-store";
import { createBufferTimeline } from "./edit-timeline";

describe("audioDocumentReducer", () => {
  const channels = [new Float32Array([0.5, -0.5])];
  const timeline = createBufferTimeline(channels, 8000);

  it.each<[string, AudioDocumentAction, Partial<AudioDocumentState>]>([
    [
      "channels with a start",
      { type: "set-channels", value: channels, startSample: 40 },
      { channels, audioWindowStartSample: 40, audioVersion: 1 },
    ],
    [
      "channels without a start begin at 0",
      { type: "set-channels", value: channels },
      { channels, audioWindowStartSample: 0, audioVersion: 1 },
    ],
    ["a timeline", { type: "set-timeline", value: timeline }, { timeline, audioVersion: 1 }],
    ["the dirty flag", { type: "set-dirty", value: true }, { isDirty: true, audioVersion: 0 }],
    ["the rate", { type: "set-sample-rate", value: 96000 }, { sampleRate: 96000, audioVersion: 0 }],
  ])("sets %s", (_label, action, expected) => {
    const next = audioDocumentReducer(INITIAL_AUDIO_DOCUMENT, action);
    expect(next).toEqual({ ...INITIAL_AUDIO_DOCUMENT, ...expected });
    expect(INITIAL_AUDIO_DOCUMENT.audioVersion).toBe(0);
  });

  it("clears back to the initial record but keeps the rate and the clipboard", () => {
    const clipboard = [new Float32Array([1])];
    const busy: AudioDocumentState = {
      ...INITIAL_AUDIO_DOCUMENT,
      activeFile: { name: "a.wav", path: "/a.wav", kind: "file", children: [] },
      audioClipboard: clipboard,
      audioVersion: 7,
      channels,
      isDirty: true,
      sampleRate: 250000,
      timeline,
    };
    expect(audioDocumentReducer(busy, { type: "clear" })).toEqual({
      ...INITIAL_AUDIO_DOCUMENT,
      sampleRate: 250000,
      audioClipboard: clipboard,
    });
  });
});

describe("AudioDocumentStore", () => {
  it("applies a batch of actions in order and notifies once", () => {
    const store = new AudioDocumentStore();
    const before = store.getSnapshot();
    const listener = vi.fn(() => {
      // Listeners see the whole batch applied.
      expect(store.getSnapshot().isDirty).toBe(false);
      expect(store.getSnapshot().duration).toBe(2);
    });
    const unsubscribe = store.subscribe(listener);
    store.dispatch(
      { type: "set-dirty", value: true },
      { type: "set-duration", value: 2 },
      { type: "set-dirty", value: false },
    );
    expect(listener).toHaveBeenCalledTimes(1);
    expect(store.getSnapshot()).not.toBe(before);
    expect(before).toEqual(INITIAL_AUDIO_DOCUMENT);

    unsubscribe();
    store.dispatch({ type: "set-duration", value: 3 });
    expect(listener).toHaveBeenCalledTimes(1);
  });
});
