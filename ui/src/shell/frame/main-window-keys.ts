// What the main window's keys do: the file, view, graph, cursor-mode, playback and closing
// commands of the frame, the document and the window set. A command this window does not offer leaves its
// key to the web view.
import {
  showBothChannels,
  showBothGraphs,
  showLeftOnly,
  showRightOnly,
  showSpectrogramOnly,
  showWaveformOnly,
  type ChannelSwitches,
} from "../../analysis/graph-layout";
import { zoomAction, ZOOM_IN_FACTOR, ZOOM_OUT_FACTOR } from "../../analysis/viewport";
import type { EditingOperations } from "../../interaction/editing/editing-operations";
import type { PlaybackController } from "../../interaction/playback/playback-controller";
import type { FigureExport } from "../figure-export/figure-export";
import type { KeyCommand, KeyCommandRunner } from "./key-bindings";
import type { MainWindowFrame } from "./main-window-frame";

export interface MainWindowKeyTargets {
  readonly frame: Pick<
    MainWindowFrame,
    | "document"
    | "cursors"
    | "dispatchViewport"
    | "setGraphs"
    | "requestUnsavedAction"
    | "openFileDialog"
  >;
  readonly channels: {
    current(): ChannelSwitches;
    set(switches: ChannelSwitches): void;
  };
  readonly windows: {
    openPowerSpectrum(): Promise<void>;
    openAnalysisTable(): Promise<void>;
  };
  readonly playback: Pick<PlaybackController, "togglePlayback" | "stopPlayback" | "canPlay">;
  readonly editing: Pick<
    EditingOperations,
    | "availability"
    | "undoLastEdit"
    | "cutSelection"
    | "copySelection"
    | "pasteClipboard"
    | "selectEntireSequence"
    | "deleteSelection"
    | "silenceSelection"
  >;
  readonly figureExport: Pick<FigureExport, "printDisplayedCanvas">;
  /** The playback position the zoom keys keep in place. */
  readonly currentTime: () => number;
  readonly closing: { closeSequence(): void };
}

function logFailure(what: string): (error: unknown) => void {
  return (error) => console.error(what, error);
}

type EditCommand =
  "undo" | "cut" | "copy" | "paste" | "select-all" | "delete-selection" | "silence-selection";

/** An editing key is consumed only when its command is available, like its menu item. */
function runEdit(editing: MainWindowKeyTargets["editing"], command: EditCommand): boolean {
  const available = editing.availability();
  const failed = logFailure("Unable to apply the audio edit.");
  switch (command) {
    case "undo":
      if (!available.canUndo) return false;
      editing.undoLastEdit();
      return true;
    case "select-all":
      if (!available.hasDocument) return false;
      editing.selectEntireSequence();
      return true;
    case "paste":
      if (!available.canPaste) return false;
      editing.pasteClipboard().catch(failed);
      return true;
    default:
      if (!available.hasSelection) return false;
      if (command === "cut") editing.cutSelection().catch(failed);
      else if (command === "copy") editing.copySelection().catch(failed);
      else if (command === "delete-selection") editing.deleteSelection().catch(failed);
      else editing.silenceSelection().catch(failed);
      return true;
  }
}

export function mainWindowKeyRunner(targets: MainWindowKeyTargets): KeyCommandRunner {
  const { frame, channels, windows } = targets;
  const documentState = () => frame.document.store.getSnapshot();
  const setChannels = (
    choose: (switches: ChannelSwitches, channelCount: number) => ChannelSwitches,
  ) => channels.set(choose(channels.current(), documentState().channels.length));

  return (command: KeyCommand): boolean => {
    const { duration, sampleRate } = documentState();
    switch (command) {
      case "new-file":
        frame.requestUnsavedAction(() => frame.document.createBlankFile());
        return true;
      case "open-file":
        frame.openFileDialog();
        return true;
      case "save":
        frame.document.saveCurrentFile(false).catch(logFailure("Unable to save the file."));
        return true;
      case "next-file":
        frame.requestUnsavedAction(() => frame.document.openNextFile());
        return true;
      case "previous-file":
        frame.requestUnsavedAction(() => frame.document.openPreviousFile());
        return true;
      case "select-mode-navigate":
        frame.cursors.selectMode("navigate");
        return true;
      case "select-mode-measure":
        frame.cursors.selectMode("measure");
        return true;
      case "show-left-only":
        setChannels(showLeftOnly);
        return true;
      case "show-right-only":
        setChannels(showRightOnly);
        return true;
      case "show-both-channels":
        setChannels(showBothChannels);
        return true;
      case "show-spectrogram-only":
        frame.setGraphs(showSpectrogramOnly());
        return true;
      case "show-waveform-only":
        frame.setGraphs(showWaveformOnly());
        return true;
      case "show-both-graphs":
        frame.setGraphs(showBothGraphs());
        return true;
      case "zoom-in":
      case "zoom-out": {
        const factor = command === "zoom-in" ? ZOOM_IN_FACTOR : ZOOM_OUT_FACTOR;
        frame.dispatchViewport(zoomAction(factor, duration, targets.currentTime()));
        return true;
      }
      case "zoom-sequence":
        frame.dispatchViewport({ type: "show-sequence", totalDuration: duration });
        return true;
      case "reset-view":
        frame.dispatchViewport({ type: "reset", duration, sampleRate });
        return true;
      case "power-spectrum":
        // Without samples the key is not consumed.
        if ((documentState().channels[0]?.length ?? 0) === 0) return false;
        windows.openPowerSpectrum().catch(logFailure("Unable to open the power spectrum."));
        return true;
      case "undo":
      case "cut":
      case "copy":
      case "paste":
      case "select-all":
      case "delete-selection":
      case "silence-selection":
        return runEdit(targets.editing, command);
      case "toggle-playback":
        if (!targets.playback.canPlay()) return false;
        targets.playback.togglePlayback();
        return true;
      case "stop-playback":
        targets.playback.stopPlayback();
        return true;
      case "analysis-table":
        windows.openAnalysisTable().catch(logFailure("Unable to open the analysis table."));
        return true;
      case "print":
        // Like its menu item, printing needs an open document.
        if (documentState().activeFile === null) return false;
        targets.figureExport.printDisplayedCanvas();
        return true;
      case "close-sequence":
        targets.closing.closeSequence();
        return true;
      default:
        return false;
    }
  };
}
