// The operations that close the sequence and end the application, for the menus, the keys and
// the window's close button: it runs the closing state machine and carries out its effects on
// the document, playback, cursors and windows. The prompts' drawing is elsewhere.

import { WINDOW_LABELS } from "../windows/window-definitions";
import type { WindowShell } from "../windows/window-shell";
import {
  closingStep,
  INITIAL_CLOSING,
  type ClosingEffect,
  type ClosingEvent,
  type ClosingState,
} from "./closing-flow";

export interface ClosingTargets {
  isDirty(): boolean;
  closeMenu(): void;
  /** The frame's unsaved-changes prompt in the mode given. */
  showUnsavedPrompt(mode: "quit" | "close-sequence"): void;
  /** Stops and lets go of every player. */
  releasePlayback(): void;
  clearDocument(): void;
  /** Position back to 0 and the playhead marker hidden. */
  resetPlayhead(): void;
  /** The temporal selection, the selection marker and the measurement go. */
  clearSelection(): void;
  /** True when the analysis table is closed or was not open. */
  requestAnalysisTableClose(): Promise<boolean>;
  readonly shell: Pick<WindowShell, "labels" | "destroy">;
}

export class ClosingController {
  private state: ClosingState = INITIAL_CLOSING;
  private readonly listeners = new Set<() => void>();
  // Only the latest handshake's answer counts: a new quit request starts a new one.
  private handshake = 0;

  constructor(private readonly targets: ClosingTargets) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): ClosingState => this.state;

  /** "Close sequence" and the Escape key: the unsaved prompt first when the document is dirty. */
  closeSequence(): void {
    this.dispatch({ type: "close-sequence", dirty: this.targets.isDirty() });
  }

  /** Back to no document: playback released, position 0, no marker, no selection, menu closed. */
  clearSequence(): void {
    const { targets } = this;
    targets.releasePlayback();
    targets.clearDocument();
    targets.resetPlayhead();
    targets.clearSelection();
    targets.closeMenu();
  }

  /** "Quit" from the menu. */
  requestQuit(): void {
    this.dispatch({ type: "quit", dirty: this.targets.isDirty(), from: "menu" });
  }

  /** The window's close button or the desktop's close command; the shell has refused the close. */
  windowCloseRequested(): void {
    this.dispatch({ type: "quit", dirty: this.targets.isDirty(), from: "window" });
  }

  answerQuitPrompt(answer: "cancel" | "quit"): void {
    this.dispatch({ type: "quit-answer", answer });
  }

  /** The unsaved-changes prompt let a close or a quit go on. */
  proceedAfterPrompt(mode: "quit" | "close-sequence"): void {
    this.dispatch({ type: "unsaved-proceed", mode });
  }

  /** Asks the analysis table for leave, then takes down the documentation and main windows. */
  closeApplication(): void {
    this.dispatch({ type: "close-application" });
  }

  private dispatch(event: ClosingEvent): void {
    const step = closingStep(this.state, event);
    if (step.state !== this.state) {
      this.state = step.state;
      for (const listener of [...this.listeners]) listener();
    }
    step.effects.forEach((effect) => this.carryOut(effect));
  }

  private carryOut(effect: ClosingEffect): void {
    switch (effect) {
      case "close-menu":
        this.targets.closeMenu();
        return;
      case "prompt-unsaved-close-sequence":
        this.targets.showUnsavedPrompt("close-sequence");
        return;
      case "prompt-unsaved-quit":
        this.targets.showUnsavedPrompt("quit");
        return;
      case "clear-sequence":
        this.clearSequence();
        return;
      case "ask-table":
        void this.askTable();
        return;
      case "destroy-windows":
        void this.destroyWindows();
        return;
    }
  }

  private async askTable(): Promise<void> {
    this.handshake += 1;
    const handshake = this.handshake;
    let accepted: boolean;
    try {
      accepted = await this.targets.requestAnalysisTableClose();
    } catch (error) {
      console.error("Unable to ask the analysis table to close.", error);
      accepted = false;
    }
    if (handshake === this.handshake) this.dispatch({ type: "table-answer", accepted });
  }

  private async destroyWindows(): Promise<void> {
    const { shell } = this.targets;
    try {
      if ((await shell.labels()).includes(WINDOW_LABELS.documentation)) {
        await shell.destroy(WINDOW_LABELS.documentation);
      }
    } catch (error) {
      console.warn("Unable to destroy the documentation window.", error);
    }
    // Destroying the main window raises no further close request.
    await shell.destroy().catch((error: unknown) => {
      console.error("Unable to close the main window.", error);
    });
  }
}
