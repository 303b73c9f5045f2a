// What the main window knows about the other windows: whether the power spectrum and analysis
// table windows are open (learnt only from their state events) and the FFT size the power
// spectrum window asked for. What the document does about these events is plugged in as hooks.

import type { AudioNode } from "../../document/document-commands";
import {
  isAudioNode,
  readFftSizeChange,
  readOpenFlag,
  readTableRowPlace,
  WINDOW_EVENTS,
  type TableRowPlace,
} from "./window-events";
import type { EventBus, Unlisten } from "./window-shell";

export interface OtherWindowsSnapshot {
  readonly powerSpectrumOpen: boolean;
  readonly analysisTableOpen: boolean;
  /** The FFT size chosen in the power spectrum window, in force until that window closes. */
  readonly powerSpectrumFftOverride: number | null;
}

/** The main window's parts that act on the other windows' events. */
export interface OtherWindowsHooks {
  /** The power spectrum window opened: compute the spectrum for the current interval. */
  powerSpectrumOpened?(): void;
  /** The power spectrum window closed: drop any computation still running without sending it. */
  powerSpectrumClosed?(): void;
  /** The power spectrum window chose another FFT size, now in the snapshot. */
  powerSpectrumFftOverrideChanged?(fftSize: number): void;
  /** The table chose a directory: it becomes the main window's directory tree. */
  tableDirectorySelected?(tree: AudioNode): void;
  /** The table asks to open a recording of the working folder, from one of its rows. */
  tableRecordingRequested?(file: AudioNode, place: TableRowPlace | null): void;
}

const CLOSED: OtherWindowsSnapshot = {
  powerSpectrumOpen: false,
  analysisTableOpen: false,
  powerSpectrumFftOverride: null,
};

export class OtherWindowsState {
  private state: OtherWindowsSnapshot = CLOSED;
  private readonly listeners = new Set<() => void>();

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): OtherWindowsSnapshot => this.state;

  /** The main window's own operations set or clear the flag before any state event arrives. */
  setPowerSpectrumOpen(open: boolean): void {
    this.commit({ ...this.state, powerSpectrumOpen: open });
  }

  /** Handles the events the other windows send to the main window. */
  listenTo(bus: EventBus, hooks: OtherWindowsHooks = {}): Unlisten {
    const stops = [
      bus.listen(WINDOW_EVENTS.analysisTableWindowState, (payload) => {
        const open = readOpenFlag(payload);
        if (open !== null) {
          this.commit({ ...this.state, analysisTableOpen: open });
        }
      }),
      bus.listen(WINDOW_EVENTS.powerSpectrumWindowState, (payload) => {
        const open = readOpenFlag(payload);
        if (open === null) {
          return;
        }
        if (open) {
          this.commit({ ...this.state, powerSpectrumOpen: true });
          hooks.powerSpectrumOpened?.();
        } else {
          this.commit({ ...this.state, powerSpectrumOpen: false, powerSpectrumFftOverride: null });
          hooks.powerSpectrumClosed?.();
        }
      }),
      bus.listen(WINDOW_EVENTS.powerSpectrumFftSizeChanged, (payload) => {
        const fftSize = readFftSizeChange(payload);
        if (fftSize !== null) {
          this.commit({ ...this.state, powerSpectrumFftOverride: fftSize });
          hooks.powerSpectrumFftOverrideChanged?.(fftSize);
        }
      }),
      bus.listen(WINDOW_EVENTS.analysisTableDirectorySelected, (payload) => {
        if (isAudioNode(payload) && payload.kind === "directory") {
          hooks.tableDirectorySelected?.(payload);
        }
      }),
      bus.listen(WINDOW_EVENTS.analysisTableOpenWav, (payload) => {
        if (isAudioNode(payload) && payload.kind === "file") {
          const { name, path, kind } = payload;
          hooks.tableRecordingRequested?.(
            { name, path, kind, children: [] },
            readTableRowPlace(payload),
          );
        }
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }

  private commit(next: OtherWindowsSnapshot): void {
    const previous = this.state;
    if (
      next.powerSpectrumOpen === previous.powerSpectrumOpen &&
      next.analysisTableOpen === previous.analysisTableOpen &&
      next.powerSpectrumFftOverride === previous.powerSpectrumFftOverride
    ) {
      return;
    }
    this.state = next;
    for (const listener of this.listeners) {
      listener();
    }
  }
}
