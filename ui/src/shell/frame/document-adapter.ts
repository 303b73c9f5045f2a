// What the audio document asks of the main window, answered from the frame, its hooks and the
// settings: the document host. It only forwards; each answer's behaviour lives where it points.

import { graphDefaultDurationMs, type ViewportAction } from "../../analysis/viewport";
import type { GraphSwitches } from "../../analysis/graph-layout";
import type { FileProperties } from "../../document/document-commands";
import type {
  AppliedInterpretation,
  DocumentErrorKey,
  DocumentHost,
} from "../../document/document-host";
import type { SettingsStore } from "../settings/settings-store";

/** The parts of the window the document reaches through the frame. */
export interface DocumentWindow {
  setLoading(loading: boolean): void;
  showError(key: DocumentErrorKey): void;
  clearError(): void;
  dispatchViewport(action: ViewportAction): void;
  graphs(): GraphSwitches;
  replaceChannels(channels: readonly Float32Array[], sampleRate: number): void;
  showFileProperties(record: FileProperties): void;
}

/** Menus, playback and cursors, which plug into the frame from elsewhere. */
export interface DocumentHooks {
  closeMenu?(): void;
  pausePlayback?(): void;
  installAudioPlayback?(channels: readonly Float32Array[], sampleRate: number): void;
  hidePlayhead?(): void;
  clearCursors?(): void;
}

export function documentHostFor(
  window: DocumentWindow,
  settings: SettingsStore,
  hooks: DocumentHooks,
): DocumentHost {
  return {
    setLoading: (loading) => window.setLoading(loading),
    showError: (key) => window.showError(key),
    clearError: () => window.clearError(),
    closeMenu: () => hooks.closeMenu?.(),
    pausePlayback: () => hooks.pausePlayback?.(),
    installAudioPlayback: (channels, rate) => hooks.installAudioPlayback?.(channels, rate),
    hidePlayhead: () => hooks.hidePlayhead?.(),
    clearCursors: () => hooks.clearCursors?.(),
    dispatchViewport: (action) => window.dispatchViewport(action),
    graphDefaultDurationMs: () => {
      const applied = settings.getSnapshot().applied;
      return graphDefaultDurationMs(
        window.graphs(),
        applied.spectrogramDefaultDurationMs,
        applied.oscillogramDefaultDurationMs,
      );
    },
    appliedInterpretation: (): AppliedInterpretation => {
      const applied = settings.getSnapshot().applied;
      return {
        soundFormatSampleRate: applied.soundFormatSampleRate,
        timeExpansionFactor: applied.timeExpansionFactor,
        autoDetectTimeExpansion: applied.autoDetectTimeExpansion,
      };
    },
    setSoundFormatSampleRate: (rate, alsoDraft) =>
      settings.setSoundFormatSampleRate(rate, alsoDraft),
    setTimeExpansionFactor: (factor) => settings.setTimeExpansionFactor(factor),
    replaceChannels: (channels, rate) => window.replaceChannels(channels, rate),
    showFileProperties: (record) => window.showFileProperties(record),
  };
}
