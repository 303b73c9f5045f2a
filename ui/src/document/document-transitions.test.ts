import { describe, expect, test } from "vitest";
import { INITIAL_AUDIO_DOCUMENT, type AudioDocumentState } from "./audio-document-store";
import {
  blankCreated,
  channelsReplaced,
  closed,
  opened,
  previewExtended,
  saved,
} from "./document-transitions";
import { createBufferTimeline } from "./edit-timeline";
import { fileNode } from "./document-test-support";
import { wavFormatFields } from "./save-file";

const held = [new Float32Array([0.5, -0.5, 0.25, 0])];
const clipboard = [new Float32Array([1])];
const oldTimeline = createBufferTimeline(held, 8000);
const newTimeline = createBufferTimeline([new Float32Array(4)], 4000);
const format = wavFormatFields(1, 4000);
const oldRecorder = { guano: [{ key: "TE", value: "10" }], info: [] };
const newRecorder = { guano: [{ key: "Make", value: "Bat" }], info: [] };
const recorderDefault = { factor: 1, source: "recorderDefault" } as const;

/** An edited document: a file with history, a clipboard, a window that starts at frame 100. */
const edited: AudioDocumentState = {
  ...INITIAL_AUDIO_DOCUMENT,
  activeFile: fileNode("/rec/old.wav"),
  audioClipboard: clipboard,
  audioVersion: 7,
  audioWindowStartSample: 100,
  channels: held,
  duration: 2,
  isDirty: true,
  sampleRate: 8000,
  timeline: oldTimeline,
  recorderMetadata: oldRecorder,
  timeExpansionChoice: { factor: 10, source: "recorder" },
  undoHistory: [
    {
      audioWindowStartSample: 0,
      channels: [],
      duration: 0,
      isDirty: false,
      sampleRate: 8000,
      timeline: null,
      wavMetadata: null,
    },
  ],
  wavMetadata: wavFormatFields(1, 8000),
};

const fresh = [new Float32Array(4)];

describe("document transitions", () => {
  test.each<
    [string, (state: AudioDocumentState) => AudioDocumentState, Partial<AudioDocumentState>]
  >([
    [
      "a file opened: clean, no history, its own rate, samples and timeline",
      (state) =>
        opened(state, {
          file: fileNode("/rec/new.wav"),
          timeline: newTimeline,
          channels: [],
          metadata: format,
          sampleRate: 4000,
          duration: 1,
          recorderMetadata: newRecorder,
          timeExpansion: recorderDefault,
        }),
      {
        recorderMetadata: newRecorder,
        timeExpansionChoice: recorderDefault,
        activeFile: fileNode("/rec/new.wav"),
        timeline: newTimeline,
        channels: [],
        audioWindowStartSample: 0,
        wavMetadata: format,
        sampleRate: 4000,
        duration: 1,
        isDirty: false,
        undoHistory: [],
        audioClipboard: clipboard,
      },
    ],
    [
      "a preview extended: the block's frames where they start, the rest kept",
      (state) => previewExtended(state, { channels: fresh, startSample: 40 }),
      { channels: fresh, audioWindowStartSample: 40, isDirty: true, duration: 2, sampleRate: 8000 },
    ],
    [
      "the whole file held: its rate and duration taken again from its metadata",
      (state) =>
        previewExtended(
          state,
          { channels: fresh, startSample: 0 },
          { metadata: format, duration: 1 },
        ),
      {
        channels: fresh,
        audioWindowStartSample: 0,
        wavMetadata: format,
        sampleRate: 4000,
        duration: 1,
      },
    ],
    [
      "a blank file created: no path, the new rate, no history, the samples still to come",
      (state) =>
        blankCreated(state, {
          file: { name: "Veloran_file.wav", path: "", kind: "file", children: [] },
          metadata: format,
          timeline: newTimeline,
        }),
      {
        activeFile: { name: "Veloran_file.wav", path: "", kind: "file", children: [] },
        recorderMetadata: null,
        timeExpansionChoice: null,
        sampleRate: 4000,
        wavMetadata: format,
        undoHistory: [],
        timeline: newTimeline,
        channels: held,
      },
    ],
    [
      "channels replaced: the whole document from frame 0, modified, its duration from the rate",
      (state) => channelsReplaced({ ...state, isDirty: false }, fresh, newTimeline),
      {
        channels: fresh,
        audioWindowStartSample: 0,
        timeline: newTimeline,
        duration: 0.001,
        isDirty: true,
      },
    ],
    [
      "saved with what the file now holds: clean, on the written file's timeline, its recorder metadata kept",
      (state) =>
        saved(state, {
          file: fileNode("/rec/copy.wav"),
          metadata: format,
          undoHistory: [],
          written: { timeline: newTimeline, channels: fresh, startSample: 100 },
          clean: true,
        }),
      {
        activeFile: fileNode("/rec/copy.wav"),
        wavMetadata: format,
        undoHistory: [],
        timeline: newTimeline,
        channels: fresh,
        audioWindowStartSample: 100,
        isDirty: false,
        recorderMetadata: oldRecorder,
      },
    ],
    [
      "saved while an edit landed: renamed, but the edit's samples kept and still modified",
      (state) => saved(state, { file: fileNode("/rec/copy.wav"), metadata: format, clean: false }),
      {
        activeFile: fileNode("/rec/copy.wav"),
        timeline: oldTimeline,
        channels: held,
        undoHistory: edited.undoHistory,
        isDirty: true,
      },
    ],
    [
      "closed: nothing open, the rate and the clipboard kept",
      closed,
      {
        activeFile: null,
        channels: [],
        timeline: null,
        recorderMetadata: null,
        isDirty: false,
        undoHistory: [],
        sampleRate: 8000,
        audioClipboard: clipboard,
      },
    ],
  ])("%s", (_name, transition, expected) => {
    const next = transition(edited);
    expect(next).toMatchObject(expected);
    expect(edited.channels).toBe(held); // the previous document is never changed in place
  });

  test.each<[string, (state: AudioDocumentState) => AudioDocumentState, boolean]>([
    [
      "opened",
      (s) =>
        opened(s, {
          file: fileNode("/a.wav"),
          timeline: newTimeline,
          channels: [],
          metadata: format,
          sampleRate: 4000,
          duration: 0,
          recorderMetadata: newRecorder,
          timeExpansion: recorderDefault,
        }),
      true,
    ],
    ["preview extended", (s) => previewExtended(s, { channels: fresh, startSample: 0 }), true],
    ["channels replaced", (s) => channelsReplaced(s, fresh, newTimeline), true],
    [
      "saved over a rename only",
      (s) => saved(s, { file: fileNode("/b.wav"), metadata: format, clean: true }),
      false,
    ],
  ])("%s tells the graphs the samples changed: %s", (_name, transition, changes) => {
    expect(transition(edited).audioVersion > edited.audioVersion).toBe(changes);
  });
});
