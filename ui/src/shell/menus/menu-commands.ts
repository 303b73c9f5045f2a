// What each menu item calls. Commands the keys already carry go through the window's key runner
// so the two surfaces cannot drift apart; an item missing here is shown disabled until its
// operation exists.

import type { CursorStore } from "../../interaction/cursors/cursor-store";
import type { EditingOperations } from "../../interaction/editing/editing-operations";
import type { PlaybackController } from "../../interaction/playback/playback-controller";
import type { SettingsPanel } from "../../settings/settings-types";
import type { AboutOperations } from "../about/about-operations";

import type { FigureExport } from "../figure-export/figure-export";
import type { KeyCommand, KeyCommandRunner } from "../frame/key-bindings";
import type { MainWindowFrame } from "../frame/main-window-frame";
import type { CommandId } from "./menu-enabling";

/** When the open menu closes after a command. */
export type MenuClosing =
  /** At once, after the command has run. */
  | "after"
  /** The command closes the menu itself once it has finally run (guarded, or a save that may fail). */
  | "self"
  /** The menu stays open until the next press outside it. */
  | "stays";

export interface MenuCommand {
  run(): void;
  readonly closing: MenuClosing;
}

export interface MenuCommandTargets {
  readonly frame: Pick<
    MainWindowFrame,
    "document" | "cursors" | "dispatchViewport" | "getSnapshot" | "chooseFolder"
  >;
  readonly cursors: Pick<
    CursorStore,
    "selectMode" | "zoomTemporalSelection" | "clearSelection" | "dispatchSelection"
  >;
  readonly windows: { openDocumentation(): Promise<void> };
  readonly closing: { requestQuit(): void };
  readonly shortcuts: { show(): void };
  readonly playback: Pick<
    PlaybackController,
    "playSequence" | "playSelection" | "stopPlayback" | "toggleHeterodyne" | "seek"
  >;
  readonly editing: Pick<EditingOperations, "openVolumeDialog" | "openFiltersDialog">;
  readonly settings: { openSettings(panel: SettingsPanel): void };
  readonly about: Pick<AboutOperations, "showAbout" | "openWebsite" | "openSupport">;

  readonly figureExport: Pick<FigureExport, "openCanvasExportDialog" | "printDisplayedCanvas">;
  readonly runKey: KeyCommandRunner;
  /** The channel visibility in force and its setter. */
  readonly channels: {
    current(): { readonly showLeftChannel: boolean; readonly showRightChannel: boolean };
    set(showLeftChannel: boolean, showRightChannel: boolean): void;
  };
}

function logFailure(what: string): (error: unknown) => void {
  return (error) => console.error(what, error);
}

export function menuCommands(targets: MenuCommandTargets): Partial<Record<CommandId, MenuCommand>> {
  const { frame, cursors, runKey, channels, playback, editing, settings, about } = targets;
  const key = (command: KeyCommand, closing: MenuClosing = "after"): MenuCommand => ({
    run: () => void runKey(command),
    closing,
  });
  const after = (run: () => void): MenuCommand => ({ run, closing: "after" });
  const goToBoundary = (boundary: "start" | "end") =>
    after(() => {
      const duration = frame.document.store.getSnapshot().duration;
      const time = boundary === "start" ? 0 : duration;
      playback.seek(time);
      cursors.dispatchSelection({ type: "set-range", selection: null });
      cursors.dispatchSelection({ type: "set-marker", marker: time });
      const viewDuration = frame.getSnapshot().viewport.duration;
      const start = boundary === "start" ? 0 : Math.max(0, duration - viewDuration);
      frame.dispatchViewport({ type: "set-start", start });
    });
  const flipChannel = (side: "left" | "right") =>
    after(() => {
      const { showLeftChannel, showRightChannel } = channels.current();
      if (side === "left") channels.set(!showLeftChannel, showRightChannel);
      else channels.set(showLeftChannel, !showRightChannel);
    });
  return {
    "menu.file.new": key("new-file", "self"),
    "menu.file.open": key("open-file", "self"),
    "menu.file.openDirectory": {
      run: () => void frame.chooseFolder().catch(logFailure("Unable to open the directory.")),
      closing: "stays",
    },
    "menu.file.nextSequence": key("next-file", "stays"),
    "menu.file.previousSequence": key("previous-file", "stays"),
    "menu.file.save": key("save", "self"),
    "menu.file.saveAs": {
      run: () =>
        void frame.document.saveCurrentFile(true).catch(logFailure("Unable to save the file.")),
      closing: "self",
    },
    "menu.file.saveCanvas": after(() => targets.figureExport.openCanvasExportDialog()),
    "menu.file.printCanvas": after(() => targets.figureExport.printDisplayedCanvas()),

    "menu.file.closeSequence": key("close-sequence"),
    // The quit request closes the menu itself before any prompt shows.
    "menu.file.quit": { run: () => targets.closing.requestQuit(), closing: "self" },
    "menu.file.fileProperties": {
      run: () => void frame.document.openFileProperties(),
      closing: "self",
    },
    "menu.edit.undo": key("undo"),
    "menu.edit.cut": key("cut"),
    "menu.edit.copy": key("copy"),
    "menu.edit.paste": key("paste"),
    "menu.edit.selectSequence": key("select-all"),
    "menu.edit.delete": key("delete-selection"),
    "menu.edit.silence": key("silence-selection"),
    "menu.edit.volume": after(() => editing.openVolumeDialog()),
    "menu.edit.filters": after(() => editing.openFiltersDialog()),
    "menu.graphs.rightChannel": key("show-right-only"),
    "menu.graphs.leftChannel": key("show-left-only"),
    "menu.graphs.bothChannels": key("show-both-channels"),
    "menu.graphs.spectrogram": key("show-spectrogram-only"),
    "menu.graphs.waveform": key("show-waveform-only"),
    "menu.graphs.bothGraphs": key("show-both-graphs"),
    "menu.graphs.powerSpectrum": key("power-spectrum"),
    "menu.sounds.play": after(() => playback.playSequence()),
    "menu.sounds.stop": after(() => playback.stopPlayback()),
    "menu.sounds.heterodyne": after(() => playback.toggleHeterodyne()),
    "menu.sounds.start": goToBoundary("start"),
    "menu.sounds.end": goToBoundary("end"),
    "menu.tools.zoomIn": key("zoom-in"),
    "menu.tools.zoomOut": key("zoom-out"),
    "menu.tools.zoomSequence": key("zoom-sequence"),
    "menu.tools.resetZoom": key("reset-view"),
    "menu.tools.analysisTable": key("analysis-table"),
    "menu.tools.selectCursor": key("select-mode-navigate"),
    "menu.tools.measureCursor": key("select-mode-measure"),
    "menu.help.documentation": {
      run: () =>
        void targets.windows
          .openDocumentation()
          .catch(logFailure("Unable to open the documentation.")),
      closing: "self",
    },
    "menu.settings.general": after(() => settings.openSettings("general")),
    "menu.settings.spectrogram": after(() => settings.openSettings("spectrogram")),
    "menu.settings.oscillogram": after(() => settings.openSettings("oscillogram")),
    "menu.settings.power": after(() => settings.openSettings("power")),
    "menu.help.version": after(() => about.showAbout()),
    "menu.help.kestrane": { run: () => void about.openWebsite(), closing: "self" },
    "menu.help.support": { run: () => void about.openSupport(), closing: "self" },

    "menu.help.shortcuts": after(() => targets.shortcuts.show()),
    "context.zoomSelection": after(() => cursors.zoomTemporalSelection()),
    "context.clearSelection": after(() => cursors.clearSelection()),
    "context.playSelection": after(() => playback.playSelection()),
    "context.cut": key("cut"),
    "context.copy": key("copy"),
    "context.paste": key("paste"),
    "context.selectionCursor": after(() => cursors.selectMode("navigate")),
    "context.measurementCursor": after(() => cursors.selectMode("measure")),
    "context.saveCanvas": after(() => targets.figureExport.openCanvasExportDialog()),
    "context.leftChannel": flipChannel("left"),
    "context.rightChannel": flipChannel("right"),
  };
}
