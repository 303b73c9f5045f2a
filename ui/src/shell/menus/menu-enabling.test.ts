import { describe, expect, it } from "vitest";
import { deriveMenuFacts, isEnabled, type CommandId, type MenuFacts } from "./menu-enabling";

const noFile: MenuFacts = {
  activeFile: false,
  hasSamples: false,
  channelCount: 0,
  selection: false,
  anySelectionMark: false,
  clipboardLength: 0,
  undoCount: 0,
  activeIndex: -1,
  fileCount: 0,
  dirty: false,
  leftShown: true,
  rightShown: true,
};
const blank: MenuFacts = { ...noFile, activeFile: true, channelCount: 1, dirty: true };
const mono: MenuFacts = {
  ...noFile,
  activeFile: true,
  hasSamples: true,
  channelCount: 1,
  activeIndex: 1,
  fileCount: 3,
};
const stereo: MenuFacts = { ...mono, channelCount: 2 };
const firstOfList: MenuFacts = { ...mono, activeIndex: 0 };
const lastOfList: MenuFacts = { ...mono, activeIndex: 2 };
const outsideList: MenuFacts = { ...mono, activeIndex: -1 };
const edited: MenuFacts = { ...mono, dirty: true, undoCount: 2 };
const withClipboard: MenuFacts = { ...noFile, clipboardLength: 480 };
const withSelection: MenuFacts = { ...mono, selection: true, anySelectionMark: true };
const onlyMarker: MenuFacts = { ...mono, anySelectionMark: true };
const leftOnly: MenuFacts = { ...stereo, rightShown: false };

describe("menu enabling rules", () => {
  it.each<[string, MenuFacts, readonly CommandId[], readonly CommandId[]]>([
    [
      "no file",
      noFile,
      [
        "menu.file.new",
        "menu.file.open",
        "menu.file.openDirectory",
        "menu.file.quit",
        "menu.graphs.spectrogram",
        "menu.tools.zoomIn",
      ],
      [
        "menu.file.closeSequence",
        "menu.file.save",
        "menu.file.saveAs",
        "menu.file.saveCanvas",
        "menu.file.printCanvas",
        "menu.file.fileProperties",
        "menu.file.nextSequence",
        "menu.file.previousSequence",
        "menu.graphs.leftChannel",
        "menu.graphs.powerSpectrum",
        "menu.sounds.play",
        "menu.edit.selectSequence",
        "menu.edit.undo",
        "menu.edit.paste",
      ],
    ],
    [
      "blank file: a file without samples",
      blank,
      [
        "menu.file.closeSequence",
        "menu.file.save",
        "menu.file.saveAs",
        "menu.file.fileProperties",
        "menu.graphs.leftChannel",
      ],
      [
        "menu.sounds.play",
        "menu.sounds.stop",
        "menu.sounds.start",
        "menu.sounds.heterodyne",
        "menu.edit.selectSequence",
        "menu.graphs.powerSpectrum",
        "menu.graphs.rightChannel",
      ],
    ],
    [
      "mono file",
      mono,
      [
        "menu.sounds.heterodyne",
        "menu.graphs.leftChannel",
        "menu.graphs.powerSpectrum",
        "menu.edit.selectSequence",
      ],
      [
        "menu.graphs.rightChannel",
        "menu.graphs.bothChannels",
        "menu.file.save",
        "menu.edit.cut",
        "context.clearSelection",
        "context.zoomSelection",
      ],
    ],
    [
      "stereo file",
      stereo,
      [
        "menu.graphs.rightChannel",
        "menu.graphs.bothChannels",
        "context.leftChannel",
        "context.rightChannel",
      ],
      ["menu.sounds.heterodyne"],
    ],
    [
      "in the middle of the list",
      mono,
      ["menu.file.nextSequence", "menu.file.previousSequence"],
      [],
    ],
    ["first of the list", firstOfList, ["menu.file.nextSequence"], ["menu.file.previousSequence"]],
    ["last of the list", lastOfList, ["menu.file.previousSequence"], ["menu.file.nextSequence"]],
    ["outside the list", outsideList, [], ["menu.file.nextSequence", "menu.file.previousSequence"]],
    ["edited", edited, ["menu.file.save", "menu.edit.undo"], []],
    [
      "clipboard without a file",
      withClipboard,
      ["menu.edit.paste", "context.paste"],
      ["menu.edit.cut"],
    ],
    [
      "selection",
      withSelection,
      [
        "menu.edit.cut",
        "menu.edit.copy",
        "menu.edit.delete",
        "menu.edit.silence",
        "menu.edit.volume",
        "menu.edit.filters",
        "context.zoomSelection",
        "context.clearSelection",
        "context.playSelection",
      ],
      ["menu.edit.paste"],
    ],
    [
      "only a marker or measurement point",
      onlyMarker,
      ["context.clearSelection"],
      ["context.zoomSelection", "context.cut"],
    ],
    [
      "stereo showing the left channel only",
      leftOnly,
      ["context.rightChannel"],
      ["context.leftChannel"],
    ],
  ])("%s", (_name, facts, enabled, disabled) => {
    for (const id of enabled) expect([id, isEnabled(id, facts)]).toEqual([id, true]);
    for (const id of disabled) expect([id, isEnabled(id, facts)]).toEqual([id, false]);
  });
});

describe("derived menu facts", () => {
  const base = {
    document: {
      activeFile: { name: "a.wav" },
      channels: [new Float32Array(10), new Float32Array(10)],
      audioClipboard: [new Float32Array(7)],
      undoHistory: [{}, {}, {}],
      isDirty: true,
    },
    navigation: { files: [1, 2, 3, 4], activeIndex: 2 },
    cursors: { temporalSelection: null, selectionMarker: null, measurementStart: null },
    channels: { showLeftChannel: true, showRightChannel: false },
  };

  it("reads every value from its store", () => {
    expect(deriveMenuFacts(base)).toEqual({
      activeFile: true,
      hasSamples: true,
      channelCount: 2,
      selection: false,
      anySelectionMark: false,
      clipboardLength: 7,
      undoCount: 3,
      activeIndex: 2,
      fileCount: 4,
      dirty: true,
      leftShown: true,
      rightShown: false,
    });
  });

  it.each([
    [
      "a selection",
      { temporalSelection: { start: 0, end: 1 }, selectionMarker: null, measurementStart: null },
      true,
    ],
    [
      "a marker at time 0",
      { temporalSelection: null, selectionMarker: 0, measurementStart: null },
      false,
    ],
    [
      "a measurement start",
      { temporalSelection: null, selectionMarker: null, measurementStart: { time: 0 } },
      false,
    ],
  ])("%s counts as a selection mark", (_name, cursors, selection) => {
    const facts = deriveMenuFacts({ ...base, cursors });
    expect(facts.anySelectionMark).toBe(true);
    expect(facts.selection).toBe(selection);
  });

  it("an empty clipboard and a document without samples", () => {
    const facts = deriveMenuFacts({
      ...base,
      document: { ...base.document, channels: [new Float32Array(0)], audioClipboard: null },
    });
    expect([facts.hasSamples, facts.clipboardLength, facts.channelCount]).toEqual([false, 0, 1]);
  });
});
