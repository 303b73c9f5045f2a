// The editing commands that menus, toolbar and keys call: cut, copy, paste, delete, silence,
// volume, filter, select the whole sequence, undo, and replacing the channels for a new blank
// file. Each reads the selection from the cursor store and commits to the document store; the
// last operation started wins, except that a paste first lets a copy or cut still reading fill
// the clipboard. Drawing the dialogs is not done here.

import type { AudioDocumentStore } from "../../document/audio-document-store";
import {
  createBufferTimeline,
  readTimelineRange,
  type EditTimeline,
} from "../../document/edit-timeline";
import type { FileSampleReader } from "../../document/sample-block";
import type { CursorStore } from "../cursors/cursor-store";
import { deleteEdit, filterEdit, pasteEdit, silenceEdit, volumeEdit } from "./audio-edits";
import {
  editCommitted,
  editUndone,
  metadataAfterEdit,
  snapshotOf,
  windowAfterEdit,
  windowCoversTimeline,
} from "./edit-commit";
import {
  clipboardChannels,
  pastePosition,
  selectedChannel,
  selectionSampleRange,
  type SampleRange,
} from "./edit-rules";
import { EditSettingsStore } from "./edit-settings";
import { runOnThisThread, type FilterRunner } from "./filter-runner";
import type { DocumentSnapshot } from "../../document/audio-document-store";

export type EditingErrorKey = "error.audioEdit" | "error.copySelection";

/** What the editing commands need from the rest of the main window. */
export interface EditingHost {
  closeMenu(): void;
  showError(key: EditingErrorKey): void;
  /** The document's samples for playback; an empty list when it is not held whole. */
  installAudioPlayback(channels: readonly Float32Array[], sampleRate: number): void;
  setCurrentTime(time: number): void;
  hidePlayhead(): void;
  clearSpectrogramTileCache(): void;
  /** Fits the view window to a new document duration. */
  fitView(duration: number, sampleRate: number): void;
  /** Runs the callback on a later turn of the event loop. */
  defer(callback: () => void): void;
}

export type SelectionSource = Pick<CursorStore, "getSnapshot" | "dispatchSelection">;

export interface EditingOperationsOptions {
  readonly document: AudioDocumentStore;
  readonly selection: SelectionSource;
  readonly reader: FileSampleReader;
  readonly host: EditingHost;
  readonly settings?: EditSettingsStore;
  readonly runFilter?: FilterRunner;
}

/** What the command surfaces need to enable each command. */
export interface EditingAvailability {
  /** Cut, copy, delete, silence, volume and filters. */
  readonly hasSelection: boolean;
  readonly canPaste: boolean;
  readonly canUndo: boolean;
  /** Select the whole sequence. */
  readonly hasDocument: boolean;
}

interface EditTarget {
  readonly timeline: EditTimeline;
  readonly range: SampleRange;
  readonly channel: number | null;
}

export class EditingOperations {
  readonly settings: EditSettingsStore;

  private readonly document: AudioDocumentStore;
  private readonly selection: SelectionSource;
  private readonly reader: FileSampleReader;
  private readonly host: EditingHost;
  private readonly runFilter: FilterRunner;
  private operation = 0;
  /** The copy or cut whose samples are still on their way to the clipboard, if any. */
  private clipboardFill: Promise<void> | null = null;

  constructor(options: EditingOperationsOptions) {
    this.document = options.document;
    this.selection = options.selection;
    this.reader = options.reader;
    this.host = options.host;
    this.settings = options.settings ?? new EditSettingsStore();
    this.runFilter = options.runFilter ?? runOnThisThread;
  }

  availability(): EditingAvailability {
    const state = this.document.getSnapshot();
    return {
      hasSelection: this.target() !== null,
      canPaste: (state.audioClipboard?.length ?? 0) > 0,
      canUndo: state.undoHistory.length > 0,
      hasDocument: (state.timeline?.length ?? 0) > 0 && state.sampleRate > 0,
    };
  }

  copySelection(): Promise<void> {
    return this.fillingClipboard(this.copy());
  }

  private async copy(): Promise<void> {
    this.host.closeMenu();
    const target = this.target();
    if (target === null) return;
    const id = this.begin();
    try {
      const block = await this.readRange(target);
      if (id !== this.operation) return;
      this.document.dispatch({
        type: "set-clipboard",
        value: clipboardChannels(block, target.channel),
      });
    } catch (error) {
      if (id !== this.operation) return;
      console.error("Unable to copy the selection.", error);
      this.host.showError("error.copySelection");
    }
  }

  cutSelection(): Promise<void> {
    return this.fillingClipboard(this.cut());
  }

  private cut(): Promise<void> {
    return this.edit(async (target, id) => {
      const block = await this.readRange(target);
      if (id !== this.operation) return target.timeline;
      this.document.dispatch({
        type: "set-clipboard",
        value: clipboardChannels(block, target.channel),
      });
      return deleteEdit(target.timeline, target.range, target.channel, this.reader);
    });
  }

  deleteSelection(): Promise<void> {
    return this.edit((t) => deleteEdit(t.timeline, t.range, t.channel, this.reader));
  }

  silenceSelection(): Promise<void> {
    return this.edit((t) => silenceEdit(t.timeline, t.range, t.channel, this.reader));
  }

  /** Opens the "Adjust volume" dialog. */
  openVolumeDialog(): void {
    this.host.closeMenu();
    this.settings.update({ editPopup: "volume" });
  }

  /** Opens the "Filters" dialog. */
  openFiltersDialog(): void {
    this.host.closeMenu();
    this.settings.update({ editPopup: "filters" });
  }

  /** The volume dialog's value on the selection; the dialog closes as it starts. */
  applyVolume(): Promise<void> {
    this.settings.update({ editPopup: null });
    const percent = this.settings.getSnapshot().volumePercent;
    return this.edit((t) => volumeEdit(t.timeline, t.range, percent, t.channel, this.reader));
  }

  /** The filter dialog's values on the selection; the dialog closes as it starts. */
  applyFilter(): Promise<void> {
    this.settings.update({ editPopup: null });
    const filter = this.settings.getSnapshot().filter;
    return this.edit((t) =>
      filterEdit(t.timeline, t.range, filter, t.channel, this.reader, this.runFilter),
    );
  }

  /**
   * Inserts the clipboard (or overwrites one channel) at the marker, selection start or end. A
   * copy or cut pressed just before is let finish first, so that its samples are the ones
   * pasted rather than the clipboard's earlier content.
   */
  async pasteClipboard(): Promise<void> {
    this.host.closeMenu();
    // Its errors are the copy's or cut's own, already shown.
    if (this.clipboardFill !== null) await this.clipboardFill;
    const state = this.document.getSnapshot();
    const clipboard = state.audioClipboard;
    const timeline = state.timeline;
    if (clipboard === null || clipboard.length === 0 || timeline === null) return;
    const cursors = this.selection.getSnapshot();
    const position = pastePosition(
      cursors.selectionMarker,
      cursors.temporalSelection,
      timeline.sampleRate,
      timeline.length,
    );
    const channel = selectedChannel(cursors.temporalSelection, timeline.channelCount);
    await this.commit(this.begin(), snapshotOf(state), () =>
      pasteEdit(timeline, position, clipboard, channel, this.reader),
    );
  }

  /** The whole document becomes the selection, on the channel of the last click. */
  selectEntireSequence(): void {
    this.host.closeMenu();
    const { timeline, sampleRate } = this.document.getSnapshot();
    if (timeline === null || timeline.length === 0 || !(sampleRate > 0)) return;
    const channel = this.selection.getSnapshot().selectionChannel;
    this.selection.dispatchSelection({
      type: "set-range",
      selection: { start: 0, end: timeline.length / sampleRate, channel },
    });
    this.selection.dispatchSelection({ type: "set-marker", marker: null });
  }

  /** Restores the state before the newest edit; an edit still running is dropped. */
  undoLastEdit(): void {
    this.host.closeMenu();
    if (this.document.getSnapshot().undoHistory.length === 0) return;
    this.begin();
    this.host.clearSpectrogramTileCache();
    this.document.update(editUndone);
    this.afterDocumentChange();
    const restored = this.document.getSnapshot();
    this.installPlayback(restored.timeline, restored.channels, restored.audioWindowStartSample);
  }

  /**
   * Makes the channels the whole document (a new blank file): recorded in the history unless
   * told otherwise, marked modified, the view fitted to it, playback given the channels once
   * the event loop turns, if no other operation started meanwhile.
   */
  replaceChannels(
    channels: readonly Float32Array[],
    sampleRate: number,
    recordHistory = true,
    snapshot?: DocumentSnapshot,
  ): void {
    const id = this.begin();
    const state = this.document.getSnapshot();
    const timeline = createBufferTimeline(channels, sampleRate);
    const duration = sampleRate > 0 ? timeline.length / sampleRate : 0;
    this.host.clearSpectrogramTileCache();
    this.document.dispatch(
      { type: "set-timeline", value: timeline },
      { type: "set-metadata", value: metadataAfterEdit(state.wavMetadata, timeline) },
      { type: "set-sample-rate", value: sampleRate },
      { type: "set-channels", value: channels, startSample: 0 },
      { type: "set-duration", value: duration },
      { type: "set-dirty", value: true },
      ...(recordHistory
        ? [
            {
              type: "set-history" as const,
              value: [...state.undoHistory, snapshot ?? snapshotOf(state)],
            },
          ]
        : []),
    );
    this.afterDocumentChange();
    this.host.fitView(duration, sampleRate);
    this.host.defer(() => {
      if (id === this.operation) this.host.installAudioPlayback(channels, sampleRate);
    });
  }

  /** Keeps the operation as the clipboard's pending fill until it ends. */
  private async fillingClipboard(operation: Promise<void>): Promise<void> {
    this.clipboardFill = operation;
    try {
      await operation;
    } finally {
      if (this.clipboardFill === operation) this.clipboardFill = null;
    }
  }

  private begin(): number {
    this.operation += 1;
    return this.operation;
  }

  private target(): EditTarget | null {
    const { timeline } = this.document.getSnapshot();
    if (timeline === null) return null;
    const selection = this.selection.getSnapshot().temporalSelection;
    const range = selectionSampleRange(selection, timeline.sampleRate, timeline.length);
    if (range === null) return null;
    return { timeline, range, channel: selectedChannel(selection, timeline.channelCount) };
  }

  private async readRange(target: EditTarget): Promise<Float32Array[]> {
    const { start, end } = target.range;
    const block = await readTimelineRange(target.timeline, start, end - start, this.reader);
    return [...block.channels];
  }

  private async edit(
    make: (target: EditTarget, id: number) => Promise<EditTimeline>,
  ): Promise<void> {
    this.host.closeMenu();
    const target = this.target();
    if (target === null) return;
    const id = this.begin();
    await this.commit(id, snapshotOf(this.document.getSnapshot()), () => make(target, id));
  }

  /** Runs an edit and, while it is still the latest operation, makes its result the document. */
  private async commit(
    id: number,
    snapshot: DocumentSnapshot,
    make: () => Promise<EditTimeline>,
  ): Promise<void> {
    try {
      const timeline = await make();
      if (id !== this.operation) return;
      const before = this.document.getSnapshot();
      const { start, count } = windowAfterEdit(
        timeline,
        before.audioWindowStartSample,
        before.channels[0]?.length ?? 0,
      );
      const window = await readTimelineRange(timeline, start, count, this.reader);
      if (id !== this.operation) return;
      this.host.clearSpectrogramTileCache();
      this.document.update((state) =>
        editCommitted(state, snapshot, timeline, window.channels, start),
      );
      this.afterDocumentChange();
      this.installPlayback(timeline, window.channels, start);
    } catch (error) {
      if (id !== this.operation) return;
      console.error("Unable to apply the audio edit.", error);
      this.host.showError("error.audioEdit");
    }
  }

  private afterDocumentChange(): void {
    this.host.setCurrentTime(0);
    this.host.hidePlayhead();
    this.selection.dispatchSelection({ type: "set-range", selection: null });
    this.selection.dispatchSelection({ type: "set-marker", marker: null });
  }

  private installPlayback(
    timeline: EditTimeline | null,
    window: readonly Float32Array[],
    windowStart: number,
  ): void {
    const rate = timeline?.sampleRate ?? this.document.getSnapshot().sampleRate;
    const whole = windowCoversTimeline(timeline, window, windowStart);
    this.host.installAudioPlayback(whole ? window : [], rate);
  }
}
