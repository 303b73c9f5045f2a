// The audio document's operations as the main window calls them: open, choose, new blank file,
// save, previous/next, file properties, clear, and the range reader that display and playback
// read through. It ties the store to the loaders; the unsaved-changes guard is the caller's.

import type { Viewport } from "../analysis/viewport";
import { DEFAULT_SOUND_FORMAT_SAMPLE_RATE } from "../settings/settings-types";
import {
  AudioRangeCache,
  CachedRangeReader,
  SPECTROGRAM_RANGE_CACHE_MAX_BYTES,
  SPECTROGRAM_RANGE_CACHE_MAX_ENTRIES,
} from "./audio-range-cache";
import { AudioDocumentStore } from "./audio-document-store";
import type { AudioNode, DocumentCommands } from "./document-commands";
import { blankCreated, closed, previewExtended } from "./document-transitions";
import { browserTimers, type DocumentHost, type DocumentTimers } from "./document-host";
import { createBufferTimeline, readTimelineRange } from "./edit-timeline";
import { FileNavigation, nextFile, previousFile } from "./file-navigation";
import { FileOpener } from "./open-file";
import { ProgressiveWindowLoader } from "./progressive-window-loader";
import type { DocumentRangeReader, FileSampleReader, SampleBlock } from "./sample-block";
import { saveDocument, wavFormatFields } from "./save-file";
import { SharedFileReads } from "./shared-file-reads";

export const BLANK_FILE_NAME = "Veloran_file.wav";
/** Translation keys the file properties window shows for a document never saved. */
export const UNSAVED_ITEM_TYPE = "modal.fileProperties.unsavedItemType";
export const UNSAVED_LOCATION = "modal.fileProperties.unsavedLocation";

const WAV16_HEADER_BYTES = 44;

export interface AudioDocumentControllerOptions {
  readonly commands: DocumentCommands;
  readonly host: DocumentHost;
  readonly timers?: DocumentTimers;
  readonly store?: AudioDocumentStore;
  /** Forgets the display's computed pictures, whose document has just been replaced. */
  readonly releasePictures?: () => void;
}

type ViewSpan = Pick<Viewport, "start" | "duration">;

export class AudioDocumentController {
  readonly store: AudioDocumentStore;
  /** The files that previous and next walk through. */
  readonly navigation: FileNavigation;

  private readonly commands: DocumentCommands;
  private readonly host: DocumentHost;
  private readonly timers: DocumentTimers;
  private readonly opener: FileOpener;
  private readonly windowLoader: ProgressiveWindowLoader;
  private readonly stopFollowing: () => void;
  private explorerTree: AudioNode | null = null;
  private view: ViewSpan = { start: 0, duration: 0 };
  private readonly releasePictures: () => void;
  /** The display's reader: the one whose blocks are let go when the document is replaced. */
  private displayReader: CachedRangeReader | null = null;
  private rangeCacheBytes = SPECTROGRAM_RANGE_CACHE_MAX_BYTES;
  private shownFile: AudioNode | null = null;

  constructor(options: AudioDocumentControllerOptions) {
    this.commands = options.commands;
    this.host = options.host;
    this.timers = options.timers ?? browserTimers;
    this.store = options.store ?? new AudioDocumentStore();
    this.releasePictures = options.releasePictures ?? (() => undefined);
    this.navigation = new FileNavigation(this.commands);
    this.opener = new FileOpener(this.dependencies());
    this.windowLoader = new ProgressiveWindowLoader(
      {
        setWindow: (block) => this.store.update((state) => previewExtended(state, block)),
        reportReadFailure: (error) => {
          console.error("Unable to load the WAV range.", error);
          this.host.showError("error.loadWavRange");
        },
      },
      this.timers,
    );
    this.stopFollowing = this.store.subscribe(() => this.documentChanged());
  }

  private readonly fileReads = new SharedFileReads((path, start, count) =>
    this.commands.readWavSampleRange(path, start, count),
  );
  private readonly fileReader: FileSampleReader = this.fileReads.read;

  /** Frames [start, start + count) of the document as it is now, wherever they are stored. */
  readonly readAudioRange: DocumentRangeReader = async (start, count): Promise<SampleBlock> => {
    const timeline = this.store.getSnapshot().timeline;
    if (timeline === null) {
      return { channels: [], duration: 0, sampleCount: 0, startSample: start };
    }
    return readTimelineRange(timeline, start, count, this.fileReader);
  };

  /**
   * A cached reader over `readAudioRange` at the document's current rate, for the display. It
   * replaces the one made before, whose blocks are released with the document.
   */
  createCachedRangeReader(): CachedRangeReader {
    this.displayReader = new CachedRangeReader(
      this.readAudioRange,
      this.store.getSnapshot().sampleRate,
      new AudioRangeCache(this.rangeCacheBytes, SPECTROGRAM_RANGE_CACHE_MAX_ENTRIES),
    );
    return this.displayReader;
  }

  /** The byte budget of the display's range cache, now and for every reader made later. */
  setRangeCacheBudget(bytes: number): void {
    this.rangeCacheBytes = bytes;
    this.displayReader?.setMaxBytes(bytes);
  }

  openFile(node: AudioNode): Promise<void> {
    return this.opener.open(node);
  }

  /** The open dialog; a chosen file is opened, a cancel does nothing. */
  async chooseFile(): Promise<void> {
    this.host.clearError();
    let opening: Promise<void> | undefined;
    try {
      const node = await this.commands.selectAudioFile();
      if (node !== null) opening = this.openFile(node);
    } catch (error) {
      console.error("Unable to open the WAV file.", error);
      this.host.showError("error.openWav");
    }
    this.host.closeMenu();
    await opening;
  }

  /**
   * A new empty mono document at the sound-format rate in force. The time-expansion factor is
   * kept; an open still in progress is dropped so that it cannot fill the new document.
   */
  createBlankFile(): void {
    this.replaceDocument();
    const applied = this.host.appliedInterpretation().soundFormatSampleRate;
    const rate = Math.max(1, applied > 0 ? applied : DEFAULT_SOUND_FORMAT_SAMPLE_RATE);
    const empty = [new Float32Array(0)];
    this.store.update((state) =>
      blankCreated(state, {
        file: { name: BLANK_FILE_NAME, path: "", kind: "file", children: [] },
        metadata: wavFormatFields(1, rate),
        timeline: createBufferTimeline(empty, rate),
      }),
    );
    this.host.setSoundFormatSampleRate(rate, false);
    this.host.replaceChannels(empty, rate);
    this.host.closeMenu();
  }

  saveCurrentFile(saveAs = false): Promise<boolean> {
    return saveDocument(this.dependencies(), saveAs);
  }

  async openNextFile(): Promise<void> {
    const node = nextFile(this.navigation.getSnapshot());
    if (node !== null) await this.openFile(node);
  }

  async openPreviousFile(): Promise<void> {
    const node = previousFile(this.navigation.getSnapshot());
    if (node !== null) await this.openFile(node);
  }

  async openFileProperties(): Promise<void> {
    const state = this.store.getSnapshot();
    const active = state.activeFile;
    if (active === null) return;
    this.host.closeMenu();
    if (active.path === "") {
      // The size the document would have once written as 16-bit PCM.
      const frames = state.channels[0]?.length ?? 0;
      this.host.showFileProperties({
        name: active.name,
        itemType: UNSAVED_ITEM_TYPE,
        location: UNSAVED_LOCATION,
        createdAt: null,
        modifiedAt: null,
        size: WAV16_HEADER_BYTES + frames * Math.max(1, state.channels.length) * 2,
      });
      return;
    }
    try {
      this.host.showFileProperties(await this.commands.getFileProperties(active.path));
    } catch (error) {
      console.error("Unable to read file properties.", error);
      this.host.showError("error.fileProperties");
    }
  }

  /** Back to no document; the sample rate and the clipboard stay. */
  clearDocument(): void {
    this.replaceDocument();
    this.store.update(closed);
  }

  /** The explorer's tree (null when closed): previous/next walk it. */
  setExplorerTree(tree: AudioNode | null): void {
    this.explorerTree = tree;
    this.navigation.update(tree, this.store.getSnapshot().activeFile);
  }

  /** The view window moved: a document held only in part follows it. */
  setView(view: ViewSpan): void {
    if (view.start === this.view.start && view.duration === this.view.duration) return;
    this.view = { start: view.start, duration: view.duration };
    this.followView();
  }

  dispose(): void {
    this.stopFollowing();
    this.opener.supersede();
    this.windowLoader.dispose();
  }

  private dependencies() {
    return {
      store: this.store,
      commands: this.commands,
      readFileRange: this.fileReader,
      host: this.host,
      timers: this.timers,
    };
  }

  /** An open in progress would never clear the loading flag once superseded, so it is done here. */
  private replaceDocument(): void {
    this.opener.supersede();
    this.host.setLoading(false);
  }

  private documentChanged(): void {
    const { activeFile } = this.store.getSnapshot();
    if (activeFile !== this.shownFile) {
      // Another file, a blank one or none: what was read and drawn for the last is never asked
      // for again, and would hold hundreds of MiB until the caches evicted it.
      this.shownFile = activeFile;
      this.displayReader?.release();
      this.releasePictures();
    }
    this.navigation.update(this.explorerTree, activeFile);
    this.followView();
  }

  private followView(): void {
    const state = this.store.getSnapshot();
    this.windowLoader.update({
      timeline: state.timeline,
      activePath: state.activeFile?.path ?? null,
      channels: state.channels,
      windowStart: state.audioWindowStartSample,
      sampleRate: state.sampleRate,
      metadataSampleCount: state.wavMetadata?.sampleCount,
      viewStart: this.view.start,
      viewDuration: this.view.duration,
      reader: state.timeline !== null ? this.readAudioRange : undefined,
    });
  }
}
