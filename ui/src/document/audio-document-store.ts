// The main window's audio document as a record that every action replaces, and the small
// external store (subscribe / getSnapshot) that React reads it through. Opening, loading,
// saving and editing are built on top of it elsewhere; nothing here calls the core.

import type { TimeExpansionChoice } from "../analysis/recorder-time-expansion";
import type { RecorderMetadata } from "../platform/recorder-metadata";
import type { AudioNode, DocumentMetadata } from "./document-commands";
import type { EditTimeline } from "./edit-timeline";

/** The rate a document has before any file is opened. */
export const INITIAL_DOCUMENT_SAMPLE_RATE = 38400;

/** The document as it was before an edit; undo restores it. */
export interface DocumentSnapshot {
  readonly audioWindowStartSample: number;
  readonly channels: readonly Float32Array[];
  readonly duration: number;
  readonly isDirty: boolean;
  readonly sampleRate: number;
  readonly timeline: EditTimeline | null;
  readonly wavMetadata: DocumentMetadata | null;
}

export interface AudioDocumentState {
  /** The open file; a new blank file has the path "". */
  readonly activeFile: AudioNode | null;
  /** Copied samples, one array per channel; survives "clear". */
  readonly audioClipboard: readonly Float32Array[] | null;
  /** Incremented by every change of the channels or the timeline. */
  readonly audioVersion: number;
  /** Index of the first frame held in `channels`. */
  readonly audioWindowStartSample: number;
  /** The frames held in memory: the whole document, or a window of it. */
  readonly channels: readonly Float32Array[];
  /** Seconds on the document's own time scale. */
  readonly duration: number;
  readonly isDirty: boolean;
  /** The document's own (declared) sample rate. */
  readonly sampleRate: number;
  readonly timeline: EditTimeline | null;
  readonly undoHistory: readonly DocumentSnapshot[];
  readonly wavMetadata: DocumentMetadata | null;
  /** What the recorder wrote into the opened file; null for a blank document. */
  readonly recorderMetadata: RecorderMetadata | null;
  /** The time-expansion factor chosen when the file opened, and where it came from. */
  readonly timeExpansionChoice: TimeExpansionChoice | null;
}

export type AudioDocumentAction =
  | { readonly type: "set-active-file"; readonly value: AudioNode | null }
  | {
      readonly type: "set-channels";
      readonly value: readonly Float32Array[];
      readonly startSample?: number;
    }
  | { readonly type: "set-clipboard"; readonly value: readonly Float32Array[] | null }
  | { readonly type: "set-dirty"; readonly value: boolean }
  | { readonly type: "set-duration"; readonly value: number }
  | { readonly type: "set-history"; readonly value: readonly DocumentSnapshot[] }
  | { readonly type: "set-metadata"; readonly value: DocumentMetadata | null }
  | { readonly type: "set-sample-rate"; readonly value: number }
  | { readonly type: "set-timeline"; readonly value: EditTimeline | null }
  | {
      readonly type: "set-recorder";
      readonly metadata: RecorderMetadata | null;
      readonly timeExpansion: TimeExpansionChoice | null;
    }
  | { readonly type: "clear" };

export const INITIAL_AUDIO_DOCUMENT: AudioDocumentState = {
  activeFile: null,
  audioClipboard: null,
  audioVersion: 0,
  audioWindowStartSample: 0,
  channels: [],
  duration: 0,
  isDirty: false,
  sampleRate: INITIAL_DOCUMENT_SAMPLE_RATE,
  timeline: null,
  undoHistory: [],
  wavMetadata: null,
  recorderMetadata: null,
  timeExpansionChoice: null,
};

export function audioDocumentReducer(
  state: AudioDocumentState,
  action: AudioDocumentAction,
): AudioDocumentState {
  switch (action.type) {
    case "set-active-file":
      return { ...state, activeFile: action.value };
    case "set-channels":
      return {
        ...state,
        channels: action.value,
        audioWindowStartSample: action.startSample ?? 0,
        audioVersion: state.audioVersion + 1,
      };
    case "set-clipboard":
      return { ...state, audioClipboard: action.value };
    case "set-dirty":
      return { ...state, isDirty: action.value };
    case "set-duration":
      return { ...state, duration: action.value };
    case "set-history":
      return { ...state, undoHistory: action.value };
    case "set-metadata":
      return { ...state, wavMetadata: action.value };
    case "set-sample-rate":
      return { ...state, sampleRate: action.value };
    case "set-timeline":
      return { ...state, timeline: action.value, audioVersion: state.audioVersion + 1 };
    case "set-recorder":
      return {
        ...state,
        recorderMetadata: action.metadata,
        timeExpansionChoice: action.timeExpansion,
      };
    case "clear":
      return {
        ...INITIAL_AUDIO_DOCUMENT,
        sampleRate: state.sampleRate,
        audioClipboard: state.audioClipboard,
      };
  }
}

/** Frames per channel held in memory. */
export function loadedFrameCount(state: AudioDocumentState): number {
  return state.channels[0]?.length ?? 0;
}

export class AudioDocumentStore {
  private state: AudioDocumentState;
  private readonly listeners = new Set<() => void>();

  constructor(initial: AudioDocumentState = INITIAL_AUDIO_DOCUMENT) {
    this.state = initial;
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): AudioDocumentState => this.state;

  /** Replaces the document by the one a transition makes of it, and tells the listeners once. */
  update(transition: (state: AudioDocumentState) => AudioDocumentState): void {
    const next = transition(this.state);
    if (next === this.state) return;
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }

  /**
   * Applies the actions in order and tells the listeners once, so that nobody sees a document
   * half reset (a new timeline with the previous file's samples, for example).
   */
  dispatch(...actions: readonly AudioDocumentAction[]): void {
    if (actions.length === 0) return;
    this.state = actions.reduce(audioDocumentReducer, this.state);
    for (const listener of [...this.listeners]) listener();
  }
}
