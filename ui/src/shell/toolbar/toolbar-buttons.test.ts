import { describe, expect, it } from "vitest";
import {
  TOOLBAR_LAYOUT,
  toolbarButtonState,
  type ToolbarButtonId,
  type ToolbarFacts,
} from "./toolbar-buttons";
import { sliderFillPercent } from "./toolbar-sliders";

const noFile: ToolbarFacts = {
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
  playing: false,
  playheadShown: false,
  cursorMode: "navigate",
  canZoomOut: false,
  tableOpen: false,
  powerSpectrumOpen: false,
  heterodyneOn: false,
  spectrogramShown: true,
  waveformShown: false,
};
const blank: ToolbarFacts = { ...noFile, activeFile: true, channelCount: 1, dirty: true };
const mono: ToolbarFacts = {
  ...noFile,
  activeFile: true,
  hasSamples: true,
  channelCount: 1,
  activeIndex: 1,
  fileCount: 3,
};
const stereo: ToolbarFacts = { ...mono, channelCount: 2 };

const enabledOf = (facts: ToolbarFacts) =>
  Object.fromEntries(
    TOOLBAR_LAYOUT.filter((id) => id !== "divider").map((id) => [
      id,
      toolbarButtonState(id, facts, true).enabled,
    ]),
  );

describe("toolbar enabling", () => {
  it.each<[string, ToolbarFacts, readonly ToolbarButtonId[], readonly ToolbarButtonId[]]>([
    [
      "no file",
      noFile,
      ["new-file", "open-file", "select-cursor", "zoom-in", "analysis-table", "both-graphs"],
      [
        "save",
        "undo",
        "play-pause",
        "stop",
        "previous-file",
        "next-file",
        "zoom-selection",
        "full-view",
        "heterodyne",
        "power-spectrum",
      ],
    ],
    ["a blank file, dirty but without samples", blank, ["save"], ["play-pause", "power-spectrum"]],
    [
      "a mono file in the middle of the list",
      mono,
      ["play-pause", "previous-file", "next-file", "heterodyne", "power-spectrum"],
      ["save", "undo", "stop", "zoom-selection"],
    ],
    ["a stereo file", stereo, ["play-pause", "power-spectrum"], ["heterodyne"]],
    ["the first file of the list", { ...mono, activeIndex: 0 }, ["next-file"], ["previous-file"]],
    ["the last file of the list", { ...mono, activeIndex: 2 }, ["previous-file"], ["next-file"]],
    ["a file outside the list", { ...mono, activeIndex: -1 }, [], ["previous-file", "next-file"]],
    ["edited", { ...mono, dirty: true, undoCount: 1 }, ["save", "undo"], []],
    ["a selection", { ...mono, selection: true }, ["zoom-selection"], []],
    ["playing", { ...mono, playing: true }, ["stop"], []],
    ["paused with the playhead shown", { ...mono, playheadShown: true }, ["stop"], []],
    ["part of the recording hidden", { ...mono, canZoomOut: true }, ["full-view"], []],
  ])("%s", (_name, facts, enabled, disabled) => {
    const states = enabledOf(facts);
    for (const id of enabled) expect(states[id], id).toBe(true);
    for (const id of disabled) expect(states[id], id).toBe(false);
  });

  it("keeps a button disabled until its operation exists", () => {
    expect(toolbarButtonState("new-file", noFile, false).enabled).toBe(false);
  });
});

describe("toolbar selected and pressed states", () => {
  it.each<[string, ToolbarFacts, readonly ToolbarButtonId[]]>([
    ["the start", noFile, ["select-cursor", "spectrogram-only"]],
    ["measuring", { ...mono, cursorMode: "measure" }, ["measure-cursor", "spectrogram-only"]],
    ["both graphs", { ...mono, waveformShown: true }, ["select-cursor", "both-graphs"]],
    [
      "the oscillogram only",
      { ...mono, spectrogramShown: false, waveformShown: true },
      ["select-cursor", "waveform-only"],
    ],
    [
      "the table, the power spectrum and heterodyne on",
      { ...mono, tableOpen: true, powerSpectrumOpen: true, heterodyneOn: true },
      ["select-cursor", "analysis-table", "heterodyne", "spectrogram-only", "power-spectrum"],
    ],
  ])("%s", (_name, facts, selected) => {
    const shown = TOOLBAR_LAYOUT.filter(
      (id): id is ToolbarButtonId =>
        id !== "divider" && toolbarButtonState(id, facts, true).selected,
    );
    expect(shown).toEqual(selected);
  });

  it("announces only the window toggles as pressed", () => {
    const open = {
      ...mono,
      tableOpen: true,
      powerSpectrumOpen: true,
      cursorMode: "measure" as const,
    };
    expect(toolbarButtonState("analysis-table", open, true).pressed).toBe(true);
    expect(toolbarButtonState("power-spectrum", open, true).pressed).toBe(true);
    expect(toolbarButtonState("power-spectrum", mono, true).pressed).toBe(false);
    expect(toolbarButtonState("measure-cursor", open, true).pressed).toBeUndefined();
  });

  it("names the play button after what it does", () => {
    expect(toolbarButtonState("play-pause", mono, true).text).toBe("toolbar.play");
    expect(toolbarButtonState("play-pause", { ...mono, playing: true }, true).text).toBe(
      "toolbar.pause",
    );
  });
});

describe("slider fill", () => {
  it.each([
    [-120, -120, -20, 0],
    [-70, -120, -20, 50],
    [-20, -120, -20, 100],
    [0, -50, 50, 50],
    // A value from older settings outside the range still draws a sensible track.
    [-200, -120, -20, 0],
    [10, -120, -20, 100],
  ])("%d in [%d, %d] fills %d %%", (value, min, max, percent) => {
    expect(sliderFillPercent(value, min, max)).toBeCloseTo(percent);
  });
});
