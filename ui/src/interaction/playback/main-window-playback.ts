// Connects the playback controller to the main window: the document store, the applied
// settings and the interpretation factor it reads, and the frame's playback hooks it answers.
// The window's views and command surfaces call the controller itself.

import { frequencyInterpretationFactor } from "../../analysis/interpretation";
import type { AudioDocumentStore } from "../../document/audio-document-store";
import type { FileSampleReader } from "../../document/sample-block";
import { ANIMATION_FRAMES } from "../cursors/cursor-store";
import { browserAudioEnvironment } from "./browser-audio-environment";
import { PlaybackController } from "./playback-controller";

export interface PlaybackSettingsReader {
  subscribe(listener: () => void): () => void;
  current(): {
    readonly applyTimeExpansionToPlayback: boolean;
    readonly soundFormatSampleRate: number;
    readonly timeExpansionFactor: number;
  };
}

export interface MainWindowPlaybackOptions {
  readonly document: AudioDocumentStore;
  readonly settings: PlaybackSettingsReader;
  readonly fileReader: FileSampleReader;
  /** The selection's time range, or null without one. */
  readonly selection: () => { readonly start: number; readonly end: number } | null;
}

/** Makes the controller and keeps it following the document and the settings. */
export function createMainWindowPlayback(options: MainWindowPlaybackOptions): PlaybackController {
  const { document, settings } = options;
  const controller = new PlaybackController(
    {
      document: () => document.getSnapshot(),
      applyTimeExpansionToPlayback: () => settings.current().applyTimeExpansionToPlayback,
      timeExpansionFactor: () => settings.current().timeExpansionFactor,
      interpretationFactor: () => {
        const applied = settings.current();
        return frequencyInterpretationFactor(
          applied.soundFormatSampleRate,
          document.getSnapshot().sampleRate,
          applied.timeExpansionFactor,
        );
      },
      selection: options.selection,
      fileReader: options.fileReader,
    },
    browserAudioEnvironment,
    ANIMATION_FRAMES,
  );
  document.subscribe(() => controller.refresh());
  settings.subscribe(() => controller.refresh());
  controller.refresh();
  return controller;
}
