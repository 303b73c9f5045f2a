// Test doubles for the editing commands: a document opened on a fake core file, a selection
// source backed by the real selection transitions, and a host that records what it was asked.

import { AudioDocumentStore, INITIAL_AUDIO_DOCUMENT } from "../../document/audio-document-store";
import {
  FakeDocumentCore,
  fileFrames,
  fileNode,
  patternFile,
} from "../../document/document-test-support";
import { createFileTimeline, readTimelineRange } from "../../document/edit-timeline";
import {
  INITIAL_CURSOR_STATE,
  type CursorState,
  type TemporalSelection,
} from "../cursors/cursor-state";
import { dispatchSelection, type SelectionAction } from "../cursors/cursor-transitions";
import { EditingOperations, type EditingErrorKey, type EditingHost } from "./editing-operations";

export class RecordingEditingHost implements EditingHost {
  readonly errors: EditingErrorKey[] = [];
  readonly playback: { channels: readonly Float32Array[]; sampleRate: number }[] = [];
  readonly times: number[] = [];
  readonly fits: { duration: number; sampleRate: number }[] = [];
  readonly deferred: (() => void)[] = [];
  menuCloses = 0;
  playheadHides = 0;
  tileCacheClears = 0;

  closeMenu(): void {
    this.menuCloses += 1;
  }
  showError(key: EditingErrorKey): void {
    this.errors.push(key);
  }
  installAudioPlayback(channels: readonly Float32Array[], sampleRate: number): void {
    this.playback.push({ channels, sampleRate });
  }
  setCurrentTime(time: number): void {
    this.times.push(time);
  }
  hidePlayhead(): void {
    this.playheadHides += 1;
  }
  clearSpectrogramTileCache(): void {
    this.tileCacheClears += 1;
  }
  fitView(duration: number, sampleRate: number): void {
    this.fits.push({ duration, sampleRate });
  }
  defer(callback: () => void): void {
    this.deferred.push(callback);
  }
}

export class SelectionDouble {
  state: CursorState = INITIAL_CURSOR_STATE;
  readonly getSnapshot = (): CursorState => this.state;
  dispatchSelection(action: SelectionAction): void {
    this.state = dispatchSelection(this.state, action);
  }
  select(selection: TemporalSelection | null, marker: number | null = null): void {
    this.state = { ...this.state, temporalSelection: selection, selectionMarker: marker };
  }
}

/** A document holding the whole of a fake pattern file (or a window of it, when `window` is given). */
export async function editingHarness(
  channels: number,
  sampleRate: number,
  frames: number,
  window?: { start: number; count: number },
) {
  const core = new FakeDocumentCore();
  const file = patternFile(channels, sampleRate, frames);
  core.files.set("/rec/a.wav", file);
  const timeline = createFileTimeline("/rec/a.wav", { sampleRate, channels, sampleCount: frames });
  const held = window ?? { start: 0, count: frames };
  const document = new AudioDocumentStore({
    ...INITIAL_AUDIO_DOCUMENT,
    activeFile: fileNode("/rec/a.wav"),
    timeline,
    sampleRate,
    channels: fileFrames(file, held.start, held.count),
    audioWindowStartSample: held.start,
    duration: frames / sampleRate,
    wavMetadata: {
      audioFormat: 1,
      channels,
      sampleRate,
      byteRate: sampleRate * channels * 2,
      blockAlign: channels * 2,
      bitsPerSample: 16,
      dataOffset: 44,
      dataSize: frames * channels * 2,
      sampleCount: frames,
      duration: frames / sampleRate,
    },
  });
  const selection = new SelectionDouble();
  const host = new RecordingEditingHost();
  const reader = core.readWavSampleRange.bind(core);
  const operations = new EditingOperations({ document, selection, reader, host });
  /** The whole document as it reads now. */
  const contents = async () => {
    const now = document.getSnapshot().timeline;
    if (now === null) return [];
    return (await readTimelineRange(now, 0, now.length, reader)).channels;
  };
  return { core, file, document, selection, host, operations, contents };
}
