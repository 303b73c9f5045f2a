// What the audio document's operations need from the rest of the main window (error line,
// loading flag, playback, cursors, view window, interpretation settings, editing) and the
// timers they wait on. Only the shapes live here; the main window supplies the real ones.

import type { ViewportAction } from "../analysis/viewport";
import type { TranslationKey } from "../i18n/en";
import type { FileProperties } from "./document-commands";

/** The error-line texts that the document operations set. */
export type DocumentErrorKey = Extract<
  TranslationKey,
  | "error.openWav"
  | "error.loadCompleteWav"
  | "error.loadWavRange"
  | "error.partialPreviewSave"
  | "error.saveWav"
  | "error.fileProperties"
>;

/** The interpretation settings in force. */
export interface AppliedInterpretation {
  readonly soundFormatSampleRate: number;
  readonly timeExpansionFactor: number;
  readonly autoDetectTimeExpansion: boolean;
}

export interface DocumentHost {
  setLoading(loading: boolean): void;
  showError(key: DocumentErrorKey): void;
  clearError(): void;
  closeMenu(): void;

  pausePlayback(): void;
  /** The document's samples for playback; an empty list when it is not held whole. */
  installAudioPlayback(channels: readonly Float32Array[], sampleRate: number): void;
  hidePlayhead(): void;
  /** Clears the measurement points and graph, the time selection and the selection marker. */
  clearCursors(): void;

  dispatchViewport(action: ViewportAction): void;
  /** Milliseconds of document time a newly opened document shows; 0 shows the whole. */
  graphDefaultDurationMs(): number;

  appliedInterpretation(): AppliedInterpretation;
  /** Sets the applied sound-format rate, and its draft too when `alsoDraft` is set. */
  setSoundFormatSampleRate(rate: number, alsoDraft: boolean): void;
  /** Sets the applied time-expansion factor and its draft. */
  setTimeExpansionFactor(factor: number): void;

  /** Makes the channels the whole document without recording history (the editing module). */
  replaceChannels(channels: readonly Float32Array[], sampleRate: number): void;
  showFileProperties(record: FileProperties): void;
}

export interface DocumentTimers {
  setTimeout(callback: () => void, delayMs: number): unknown;
  clearTimeout(handle: unknown): void;
}

// Looked up at call time, so that a test's fake clock applies.
export const browserTimers: DocumentTimers = {
  setTimeout: (callback, delayMs) => globalThis.setTimeout(callback, delayMs),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Lets the event loop run (input, painting) before the next step of a long job. */
export function yieldToEventLoop(timers: DocumentTimers): Promise<void> {
  return new Promise((resolve) => {
    timers.setTimeout(resolve, 0);
  });
}
