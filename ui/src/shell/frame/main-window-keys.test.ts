import { describe, expect, test } from "vitest";
import type { ChannelSwitches } from "../../analysis/graph-layout";
import type { ViewportAction } from "../../analysis/viewport";
import type { KeyCommand } from "./key-bindings";
import { mainWindowKeyRunner, type MainWindowKeyTargets } from "./main-window-keys";

const NOTHING_TO_EDIT = {
  hasSelection: false,
  canPaste: false,
  canUndo: false,
  hasDocument: false,
};
const EVERYTHING_TO_EDIT = { hasSelection: true, canPaste: true, canUndo: true, hasDocument: true };

function harness(channelLengths: number[], editable = EVERYTHING_TO_EDIT) {
  const log: string[] = [];
  const edit = (name: string) => {
    log.push(name);
    return Promise.resolve();
  };
  const views: ViewportAction[] = [];
  let switches: ChannelSwitches = { showLeftChannel: true, showRightChannel: true };
  const document = {
    store: {
      getSnapshot: () => ({
        channels: channelLengths.map((length) => new Float32Array(length)),
        duration: 8,
        sampleRate: 384000,
      }),
    },
    createBlankFile: () => log.push("blank"),
    saveCurrentFile: (saveAs: boolean) => {
      log.push(`save ${saveAs}`);
      return Promise.resolve(true);
    },
    openNextFile: () => {
      log.push("next");
      return Promise.resolve();
    },
    openPreviousFile: () => {
      log.push("previous");
      return Promise.resolve();
    },
  };
  const targets = {
    frame: {
      document,
      dispatchViewport: (action: ViewportAction) => views.push(action),
      setGraphs: (graphs: { showSpectrogram: boolean; showWaveform: boolean }) =>
        log.push(`graphs ${graphs.showSpectrogram} ${graphs.showWaveform}`),
      // The guard runs the action at once here, as for a clean document.
      requestUnsavedAction: (action: () => void) => {
        log.push("guard");
        action();
      },
      openFileDialog: () => log.push("open dialog"),
      cursors: { selectMode: (mode: string) => log.push(`mode ${mode}`) },
    },
    channels: {
      current: () => switches,
      set: (next: ChannelSwitches) => {
        switches = next;
      },
    },
    windows: {
      openPowerSpectrum: () => {
        log.push("power spectrum");
        return Promise.resolve();
      },
      openAnalysisTable: () => {
        log.push("table");
        return Promise.resolve();
      },
    },
    playback: {
      canPlay: () => channelLengths.some((length) => length > 0),
      togglePlayback: () => log.push("toggle playback"),
      stopPlayback: () => log.push("stop playback"),
    },
    editing: {
      availability: () => editable,
      undoLastEdit: () => log.push("undo"),
      selectEntireSequence: () => log.push("select all"),
      cutSelection: () => edit("cut"),
      copySelection: () => edit("copy"),
      pasteClipboard: () => edit("paste"),
      deleteSelection: () => edit("delete"),
      silenceSelection: () => edit("silence"),
    },
    currentTime: () => 2,
    closing: { closeSequence: () => log.push("close sequence") },
  } as unknown as MainWindowKeyTargets;
  return { run: mainWindowKeyRunner(targets), log, views, switches: () => switches };
}

describe("mainWindowKeyRunner", () => {
  test.each([
    ["new-file", ["guard", "blank"]],
    ["open-file", ["open dialog"]],
    ["save", ["save false"]],
    ["next-file", ["guard", "next"]],
    ["previous-file", ["guard", "previous"]],
    ["show-spectrogram-only", ["graphs true false"]],
    ["show-waveform-only", ["graphs false true"]],
    ["show-both-graphs", ["graphs true true"]],
    ["analysis-table", ["table"]],
    ["power-spectrum", ["power spectrum"]],
    ["toggle-playback", ["toggle playback"]],
    ["stop-playback", ["stop playback"]],
    ["select-mode-navigate", ["mode navigate"]],
    ["select-mode-measure", ["mode measure"]],
    ["undo", ["undo"]],
    ["cut", ["cut"]],
    ["copy", ["copy"]],
    ["paste", ["paste"]],
    ["select-all", ["select all"]],
    ["delete-selection", ["delete"]],
    ["silence-selection", ["silence"]],
    ["close-sequence", ["close sequence"]],
  ] as [KeyCommand, string[]][])("%s", (command, expected) => {
    const { run, log } = harness([10, 10]);
    expect(run(command)).toBe(true);
    expect(log).toEqual(expected);
  });

  test("zooms around the playback position and resets to the document", () => {
    const { run, views } = harness([10]);
    run("zoom-in");
    run("zoom-out");
    run("zoom-sequence");
    run("reset-view");
    expect(views).toEqual([
      { type: "zoom", factor: 0.5, totalDuration: 8, anchor: 2, minimumDuration: 0.001 },
      { type: "zoom", factor: 2, totalDuration: 8, anchor: 2, minimumDuration: 0.001 },
      { type: "show-sequence", totalDuration: 8 },
      { type: "reset", duration: 8, sampleRate: 384000 },
    ]);
  });

  test("switches channels as far as the document has them", () => {
    const stereo = harness([10, 10]);
    stereo.run("show-right-only");
    expect(stereo.switches()).toEqual({ showLeftChannel: false, showRightChannel: true });
    const mono = harness([10]);
    mono.run("show-right-only");
    expect(mono.switches()).toEqual({ showLeftChannel: true, showRightChannel: true });
  });

  test.each([
    ["the power spectrum without samples", "power-spectrum", [0]],
    ["Space without samples", "toggle-playback", [0]],
    ["undo with nothing to undo", "undo", [10]],
    ["cut without a selection", "cut", [10]],
    ["paste with an empty clipboard", "paste", [10]],
    ["Ctrl+A without a document", "select-all", [0]],
    ["M without a selection", "silence-selection", [10]],
  ] as [string, KeyCommand, number[]][])(
    "leaves the key alone for %s",
    (_name, command, lengths) => {
      const { run, log } = harness(lengths, NOTHING_TO_EDIT);
      expect(run(command)).toBe(false);
      expect(log).toEqual([]);
    },
  );
});
