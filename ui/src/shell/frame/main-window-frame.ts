// The main window's frame state and the operations the rest of the window calls on it: the error
// line, the loading and busy flags, the unsaved-changes guard, the file properties window,
// dropped files, the view window and the graph switches, the icon. It answers the audio document
// through the document adapter. Menus, keys, playback, cursors and quitting plug in through hooks.

import {
  createInitialViewport,
  dispatchViewport,
  type Viewport,
  type ViewportAction,
} from "../../analysis/viewport";
import { INITIAL_GRAPH_SWITCHES, type GraphSwitches } from "../../analysis/graph-layout";
import { clearSpectrogramTileCache } from "../../analysis/spectrogram-tile-cache";
import { AudioDocumentController } from "../../document/audio-document-controller";
import type { AudioNode, DocumentCommands, FileProperties } from "../../document/document-commands";
import {
  browserTimers,
  type DocumentHost,
  type DocumentTimers,
} from "../../document/document-host";
import { channelsReplaced } from "../../document/document-transitions";
import { createBufferTimeline } from "../../document/edit-timeline";
import type { TranslationKey } from "../../i18n/en";
import { translate } from "../../i18n/translate";
import type { CursorContext } from "../../interaction/cursors/cursor-transitions";
import {
  ANIMATION_FRAMES,
  createCursorStore,
  type CursorStore,
  type FrameScheduler,
} from "../../interaction/cursors/cursor-store";
import type { DragDropEvent } from "../../platform/windows";
import type { FrequencyBand, SettingsStore } from "../settings/settings-store";
import type { KeyValueStorage } from "../../storage/key-value-storage";
import { shareMainDirectory } from "../windows/directory-sharing";
import type { TableRowPlace } from "../windows/window-events";
import type { EventBus } from "../windows/window-shell";
import { isBusy, nextWaitingForFirstTile } from "./busy-state";
import { documentHostFor, type DocumentHooks } from "./document-adapter";
import { droppedWavFile } from "./dropped-files";
import { ErrorLine } from "./error-line";
import {
  answerCancel,
  answerProceed,
  INITIAL_UNSAVED_GUARD,
  requestUnsavedAction,
  showUnsavedPrompt,
  type GuardStep,
  type UnsavedGuardState,
} from "./unsaved-guard";

/** An action deferred by the unsaved-changes guard. */
export type GuardedAction = () => void | Promise<void>;

export interface FrameState {
  /** The error line's localised text; empty when there is no error. */
  readonly errorText: string;
  readonly loading: boolean;
  readonly waitingForFirstTile: boolean;
  /** Set by the spectrogram once the first tile of the current document is drawn. */
  readonly firstTileDrawn: boolean;
  readonly unsaved: UnsavedGuardState<GuardedAction>;
  /** A "Yes" answer is saving; further answers wait for it. */
  readonly savingFromPrompt: boolean;
  /** The record the file properties window shows; null while it is closed. */
  readonly fileProperties: FileProperties | null;
  readonly viewport: Viewport;
  readonly graphs: GraphSwitches;
  /** The explorer's directory tree, or null when no directory is open. */
  readonly explorerTree: AudioNode | null;
  /** A newer release found by the update check; the metadata strip shows its badge. */
  readonly availableUpdate: AvailableUpdate | null;
  /** An object address of the application icon, or null until it is read (or when it cannot be). */
  readonly appIconUrl: string | null;
  /** The analysis table row a recording was last opened from, shown while that file is open. */
  readonly tableRow: (TableRowPlace & { readonly path: string }) | null;
}

export interface AvailableUpdate {
  readonly version: string;
  readonly downloadUrl?: string;
}

/** What the frame asks of parts of the window that are built elsewhere. */
export interface FrameHooks extends DocumentHooks {
  /** Closing the sequence or quitting goes on after the unsaved-changes prompt. */
  proceedAfterPrompt?(mode: "quit" | "close-sequence"): void;
  /** What the cursors need to know of listening and of the power spectrum window. */
  cursorContext?(): CursorContext;
  seek?(time: number): void;
  selectPowerSpectrumInterval?(time: number, channel: number): void;
  tuneHeterodyne?(frequency: number): void;
  /**
   * Makes the channels the whole document without recording history (a new blank file), as an
   * edit does: any edit in flight is superseded and cached tiles are dropped.
   */
  replaceChannels?(channels: readonly Float32Array[], sampleRate: number): void;
}

const NO_CURSOR_CONTEXT: CursorContext = { heterodyneListening: false, powerSpectrumOpen: false };

export interface MainWindowFrameOptions {
  readonly settings: SettingsStore;
  readonly commands: DocumentCommands;
  readonly storage: KeyValueStorage;
  readonly bus: EventBus;
  /** The directory dialog; null when it is cancelled. */
  selectAudioDirectory(): Promise<AudioNode | null>;
  /** Brings the main window to the front. */
  focusWindow(): Promise<void>;
  /** The application icon's PNG bytes. */
  readAppIcon(): Promise<Uint8Array>;
  /** Opens a web address in the system browser. */
  openExternalUrl(url: string): Promise<void>;
  readonly timers?: DocumentTimers;
  readonly hooks?: FrameHooks;
  /** The display frames that pointer moves over the graphs are coalesced to. */
  readonly frames?: FrameScheduler;
}

export class MainWindowFrame {
  readonly document: AudioDocumentController;
  /** The selection, measurement and cursor mode shared by the graphs, menus and keys. */
  readonly cursors: CursorStore;

  private state: FrameState;
  private readonly listeners = new Set<() => void>();
  private readonly timers: DocumentTimers;
  private readonly hooks: FrameHooks;
  private readonly errorLine: ErrorLine;
  private disposed = false;
  private readonly stopFollowingDocument: () => void;

  constructor(private readonly options: MainWindowFrameOptions) {
    this.timers = options.timers ?? browserTimers;
    this.hooks = options.hooks ?? {};
    this.errorLine = new ErrorLine(this.timers, (errorText) => this.update({ errorText }));
    const band = options.settings.initialFrequencyBand;
    this.state = {
      errorText: "",
      loading: false,
      waitingForFirstTile: false,
      firstTileDrawn: false,
      unsaved: INITIAL_UNSAVED_GUARD,
      savingFromPrompt: false,
      fileProperties: null,
      viewport: createInitialViewport(band.frequencyMin, band.frequencyMax),
      graphs: INITIAL_GRAPH_SWITCHES,
      explorerTree: null,
      tableRow: null,
      availableUpdate: null,
      appIconUrl: null,
    };
    const hooks = this.hooks;
    this.cursors = createCursorStore(
      {
        context: () => hooks.cursorContext?.() ?? NO_CURSOR_CONTEXT,
        seek: (time) => hooks.seek?.(time),
        selectPowerSpectrumInterval: (time, channel) =>
          hooks.selectPowerSpectrumInterval?.(time, channel),
        tuneHeterodyne: (frequency) => hooks.tuneHeterodyne?.(frequency),
        dispatchViewport: (actions) => actions.forEach((action) => this.dispatchViewport(action)),
      },
      options.frames ?? ANIMATION_FRAMES,
    );
    this.document = new AudioDocumentController({
      commands: options.commands,
      host: this.documentHost(),
      timers: this.timers,
      releasePictures: clearSpectrogramTileCache,
    });
    this.stopFollowingDocument = this.document.store.subscribe(() => this.update({}));
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): FrameState => this.state;

  busy(): boolean {
    return isBusy(this.state.loading, this.state.waitingForFirstTile);
  }

  /** Reads the icon once; a failure leaves none, and the About box falls back to its own. */
  async loadAppIcon(): Promise<void> {
    try {
      const bytes = await this.options.readAppIcon();
      if (this.disposed) return;
      const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: "image/png" }));
      this.update({ appIconUrl: url });
    } catch (error) {
      console.error("Unable to read the application icon.", error);
    }
  }

  // ---- error line

  /** Shows a localised error; a new one replaces the old one and is shown for the full time. */
  showErrorText(text: string): void {
    this.errorLine.show(text);
  }

  showError(key: TranslationKey): void {
    this.showErrorText(translate(this.options.settings.getSnapshot().applied.language, key));
  }

  clearError(): void {
    this.showErrorText("");
  }

  // ---- unsaved-changes guard

  /** Runs the action now, or after the prompt when the document has unsaved edits. */
  requestUnsavedAction(action: GuardedAction): void {
    const dirty = this.document.store.getSnapshot().isDirty;
    this.applyGuardStep(requestUnsavedAction(this.state.unsaved, dirty, action));
  }

  /** The prompt for closing the sequence or quitting. */
  showUnsavedPrompt(mode: "quit" | "close-sequence"): void {
    this.update({ unsaved: showUnsavedPrompt(this.state.unsaved, mode) });
  }

  /** "Yes" saves first; the prompt stays when the save fails or is cancelled. */
  async answerUnsavedPrompt(answer: "cancel" | "no" | "yes"): Promise<void> {
    if (this.state.savingFromPrompt || !this.state.unsaved.showUnsavedPrompt) return;
    if (answer === "cancel") {
      this.update({ unsaved: answerCancel(this.state.unsaved) });
      return;
    }
    if (answer === "yes") {
      this.update({ savingFromPrompt: true });
      const saved = await this.document.saveCurrentFile(false);
      this.update({ savingFromPrompt: false });
      if (!saved) return;
    }
    this.applyGuardStep(answerProceed(this.state.unsaved));
  }

  // ---- operations of the welcome card, the menus and the toolbar

  openFileDialog(): void {
    this.requestUnsavedAction(() => this.document.chooseFile());
  }

  /** Not guarded: choosing a directory leaves the document alone. */
  async chooseFolder(): Promise<void> {
    this.clearError();
    try {
      const tree = await this.options.selectAudioDirectory();
      if (tree !== null) await this.setExplorerTree(tree, true);
    } catch (error) {
      console.error("Unable to open the directory.", error);
    }
  }

  async setExplorerTree(tree: AudioNode | null, chosenByUser: boolean): Promise<void> {
    this.update({ explorerTree: tree });
    this.document.setExplorerTree(tree);
    await shareMainDirectory(this.options.storage, this.options.bus, tree, chosenByUser);
  }

  setAvailableUpdate(update: AvailableUpdate | null): void {
    this.update({ availableUpdate: update });
  }

  /** The badge's link: nothing happens for a release without one; a browser that cannot open it shows the error. */
  async openUpdateDownload(): Promise<void> {
    const url = this.state.availableUpdate?.downloadUrl;
    if (url === undefined || url === "") return;
    try {
      await this.options.openExternalUrl(url);
    } catch (error) {
      console.error("Unable to open the update download URL.", error);
      this.showError("error.openUpdateDownload");
    }
  }

  /** The map of a recording's location, in the system browser, only when the user asks. */
  async openMap(url: string): Promise<void> {
    try {
      await this.options.openExternalUrl(url);
    } catch (error) {
      console.error("Unable to open the map.", error);
      this.showError("error.openMap");
    }
  }

  closeFileProperties(): void {
    this.update({ fileProperties: null });
  }

  /** Only a drop counts; the first WAV among the paths opens, after the guard. */
  handleDragDrop(event: DragDropEvent): void {
    if (event.type !== "drop") return;
    this.hooks.closeMenu?.();
    const node = droppedWavFile(event.paths);
    if (node === null) {
      this.showError("error.dropWav");
      return;
    }
    this.openRecording(node);
  }

  /** Opens a recording named from outside the explorer, after the guard, and comes to the front. */
  openRecording(node: AudioNode): void {
    this.requestUnsavedAction(() => this.document.openFile(node));
    this.options.focusWindow().catch((error: unknown) => {
      console.error("Unable to bring the main window to the front.", error);
    });
  }

  /** The analysis table's request: its row is named while that recording is open. */
  openFromTable(node: AudioNode, place: TableRowPlace | null): void {
    this.hooks.closeMenu?.();
    this.update({ tableRow: place === null ? null : { ...place, path: node.path } });
    this.openRecording(node);
  }

  // ---- view window and graphs

  dispatchViewport(action: ViewportAction): void {
    this.update({ viewport: dispatchViewport(this.state.viewport, action) });
    this.document.setView(this.state.viewport);
  }

  /** The band shown and the document's own rate, which the settings window starts from. */
  frequencyContext(): FrequencyBand & { sampleRate: number } {
    const { frequencyMin, frequencyMax } = this.state.viewport;
    return { frequencyMin, frequencyMax, sampleRate: this.document.store.getSnapshot().sampleRate };
  }

  /** Applied settings set the band, already kept inside the document's range. */
  setFrequencyBand(band: FrequencyBand): void {
    this.dispatchViewport({ type: "set-frequency-max", frequencyMax: band.frequencyMax });
    this.dispatchViewport({ type: "set-frequency-min", frequencyMin: band.frequencyMin });
  }

  setGraphs(graphs: GraphSwitches): void {
    this.update({ graphs });
  }

  /** The spectrogram tells when the current document's first tile is drawn. */
  setFirstTileDrawn(drawn: boolean): void {
    this.update({ firstTileDrawn: drawn });
  }

  dispose(): void {
    this.disposed = true;
    this.errorLine.cancel();
    this.stopFollowingDocument();
    this.cursors.dispose();
    this.document.dispose();
    if (this.state.appIconUrl !== null) URL.revokeObjectURL(this.state.appIconUrl);
    this.listeners.clear();
  }

  private applyGuardStep(step: GuardStep<GuardedAction>): void {
    this.update({ unsaved: step.state });
    if (step.run !== null) {
      Promise.resolve()
        .then(step.run)
        .catch((error: unknown) => console.error("Unable to run the requested action.", error));
    }
    if (step.proceed !== null) this.hooks.proceedAfterPrompt?.(step.proceed);
  }

  /** Every change passes here, so the first-tile flag follows each of its inputs. */
  private update(patch: Partial<FrameState>): void {
    const next = { ...this.state, ...patch };
    const documentState = this.document.store.getSnapshot();
    const waitingForFirstTile = nextWaitingForFirstTile(next.waitingForFirstTile, {
      loading: next.loading,
      hasActiveFile: documentState.activeFile !== null,
      hasSamples: (documentState.channels[0]?.length ?? 0) > 0,
      spectrogramShown: next.graphs.showSpectrogram,
      firstTileDrawn: next.firstTileDrawn,
    });
    const changed =
      waitingForFirstTile !== this.state.waitingForFirstTile ||
      (Object.keys(patch) as (keyof FrameState)[]).some((key) => patch[key] !== this.state[key]);
    if (!changed) return;
    this.state = { ...next, waitingForFirstTile };
    for (const listener of [...this.listeners]) listener();
  }

  private documentHost(): DocumentHost {
    return documentHostFor(
      {
        // A new load waits for its own first tile, not one drawn for the previous document.
        setLoading: (loading) =>
          this.update(loading ? { loading, firstTileDrawn: false } : { loading }),
        showError: (key) => this.showError(key),
        clearError: () => this.clearError(),
        dispatchViewport: (action) => this.dispatchViewport(action),
        graphs: () => this.state.graphs,
        replaceChannels: (channels, rate) => this.replaceChannels(channels, rate),
        showFileProperties: (record) => this.update({ fileProperties: record }),
      },
      this.options.settings,
      {
        ...this.hooks,
        clearCursors: () => {
          this.cursors.clearSelection();
          this.hooks.clearCursors?.();
        },
      },
    );
  }

  /**
   * Makes the channels the whole document without history: a buffer timeline over them, marked
   * modified, playable, and the view fitted to the new length. Editing does it when it is
   * plugged in, so that the blank file also ends any edit in flight.
   */
  private replaceChannels(channels: readonly Float32Array[], sampleRate: number): void {
    if (this.hooks.replaceChannels) {
      this.hooks.replaceChannels(channels, sampleRate);
      return;
    }
    const timeline = createBufferTimeline(channels, sampleRate);
    this.document.store.update((state) => channelsReplaced(state, channels, timeline));
    this.hooks.installAudioPlayback?.(channels, sampleRate);
    const totalDuration = this.document.store.getSnapshot().duration;
    this.dispatchViewport({ type: "fit-duration", totalDuration, sampleRate });
  }
}
