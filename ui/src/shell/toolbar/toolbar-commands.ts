// What each toolbar button calls. Buttons whose command the keys already carry go through the
// window's key runner, so the toolbar, the menus and the keys cannot drift apart. A button
// missing from the table is drawn disabled until its operation exists and adds its entry.

import type { CursorStore } from "../../interaction/cursors/cursor-store";
import type { PlaybackController } from "../../interaction/playback/playback-controller";
import type { SettingsPanel } from "../../settings/settings-types";
import type { KeyCommand, KeyCommandRunner } from "../frame/key-bindings";
import type { ToolbarButtonId } from "./toolbar-buttons";

export type ToolbarCommands = Partial<Record<ToolbarButtonId, () => void>>;

/** What the main window's toolbar is given; an operation built later adds its entry here. */
export interface ToolbarSurface {
  readonly commands: ToolbarCommands;
}

export interface ToolbarCommandTargets {
  readonly runKey: KeyCommandRunner;
  readonly cursors: Pick<CursorStore, "zoomTemporalSelection">;
  readonly playback: Pick<
    PlaybackController,
    "togglePlayback" | "stopPlayback" | "toggleHeterodyne"
  >;
  readonly windows: { togglePowerSpectrum(): Promise<void> };
  readonly settings: { openSettings(panel: SettingsPanel): void };
}

export function toolbarCommands(targets: ToolbarCommandTargets): ToolbarCommands {
  const { runKey, cursors, playback, windows, settings } = targets;
  const key = (command: KeyCommand) => () => void runKey(command);
  return {
    "new-file": key("new-file"),
    "open-file": key("open-file"),
    save: key("save"),
    undo: key("undo"),
    "play-pause": () => playback.togglePlayback(),
    stop: () => playback.stopPlayback(),
    "previous-file": key("previous-file"),
    "next-file": key("next-file"),
    "select-cursor": key("select-mode-navigate"),
    "measure-cursor": key("select-mode-measure"),
    "zoom-in": key("zoom-in"),
    "zoom-out": key("zoom-out"),
    "zoom-selection": () => cursors.zoomTemporalSelection(),
    "full-view": key("reset-view"),
    "analysis-table": key("analysis-table"),
    heterodyne: () => playback.toggleHeterodyne(),
    "both-graphs": key("show-both-graphs"),
    "spectrogram-only": key("show-spectrogram-only"),
    "waveform-only": key("show-waveform-only"),
    "power-spectrum": () =>
      void windows
        .togglePowerSpectrum()
        .catch((error: unknown) => console.error("Unable to toggle the power spectrum.", error)),
    "spectrogram-settings": () => settings.openSettings("spectrogram"),
    "oscillogram-settings": () => settings.openSettings("oscillogram"),
    "power-settings": () => settings.openSettings("power"),
  };
}
