// The close handshake between the main window and the analysis table: the table may hold unsaved
// changes only it knows about, so the main window asks it for leave and waits without a time
// limit. The table's prompts are not here: the table side takes them as an injected guard.

import { WINDOW_LABELS } from "./window-definitions";
import { readCloseRequest, readCloseResponse, WINDOW_EVENTS } from "./window-events";
import type { EventBus, Unlisten, WindowShell } from "./window-shell";

/** The time in milliseconds, a colon, and the fractional digits of a random number in base 36. */
export function makeCloseRequestId(nowMs: number, random: number): string {
  return `${nowMs}:${random.toString(36).slice(2)}`;
}

export interface CloseRequestOptions {
  shell: WindowShell;
  bus: EventBus;
  now?: () => number;
  random?: () => number;
}

/**
 * The main window's side: answers true at once when no table window exists, else the `accepted`
 * value of the first response carrying this request's id. An answer that never comes leaves the
 * promise pending; asking again makes a new id.
 */
export async function requestAnalysisTableClose(options: CloseRequestOptions): Promise<boolean> {
  const { shell, bus, now = Date.now, random = Math.random } = options;
  if (!(await shell.labels()).includes(WINDOW_LABELS.analysisTable)) {
    return true;
  }
  const requestId = makeCloseRequestId(now(), random());
  return new Promise<boolean>((resolve) => {
    let settled = false;
    const stop = bus.listen(WINDOW_EVENTS.analysisTableCloseResponse, (payload) => {
      const response = readCloseResponse(payload);
      if (settled || response === null || response.requestId !== requestId) {
        return;
      }
      settled = true;
      stop();
      resolve(response.accepted);
    });
    bus
      .emit(WINDOW_EVENTS.analysisTableCloseRequested, { requestId })
      .catch((error: unknown) =>
        console.error("Unable to ask the analysis table to close.", error),
      );
  });
}

/** What the table window's prompts offer the handshake. */
export interface TableCloseGuard {
  hasUnsavedChanges(): boolean;
  showUnsavedChangesPrompt(): void;
  hideUnsavedChangesPrompt(): void;
  hideQuitPrompt(): void;
}

/** A table without a document has nothing to lose and shows no prompt. */
export const CLEAN_TABLE: TableCloseGuard = {
  hasUnsavedChanges: () => false,
  showUnsavedChangesPrompt: () => undefined,
  hideUnsavedChangesPrompt: () => undefined,
  hideQuitPrompt: () => undefined,
};

/** Tells the main window the table is closing, then destroys the table's own window. */
export async function closeAnalysisTableWindow(bus: EventBus, shell: WindowShell): Promise<void> {
  await bus.emit(WINDOW_EVENTS.analysisTableWindowState, { open: false });
  await shell.destroy();
}

/**
 * The table window's side. A request is answered at once when the table is clean; otherwise the
 * unsaved-changes prompt is shown and its outcome comes back through `answer`.
 */
export class AnalysisTableCloseResponder {
  private requestId: string | null = null;
  private guard: TableCloseGuard;

  constructor(
    private readonly bus: EventBus,
    private readonly shell: WindowShell,
    guard: TableCloseGuard = CLEAN_TABLE,
  ) {
    this.guard = guard;
  }

  setGuard(guard: TableCloseGuard): void {
    this.guard = guard;
  }

  /** The id of the request waiting for the prompt's outcome, if any. */
  get pendingRequestId(): string | null {
    return this.requestId;
  }

  listen(): Unlisten {
    return this.bus.listen(WINDOW_EVENTS.analysisTableCloseRequested, (payload) => {
      const requestId = readCloseRequest(payload);
      if (requestId !== null) {
        void this.onRequest(requestId);
      }
    });
  }

  /**
   * The unsaved-changes prompt's outcome for the pending request: false for "Cancel", true once
   * the table closes without saving or has saved. Without a pending request nothing is sent.
   */
  async answer(accepted: boolean): Promise<void> {
    const requestId = this.requestId;
    if (requestId === null) {
      return;
    }
    this.requestId = null;
    await this.bus.emit(WINDOW_EVENTS.analysisTableCloseResponse, { accepted, requestId });
    if (accepted) {
      await closeAnalysisTableWindow(this.bus, this.shell);
    }
  }

  private async onRequest(requestId: string): Promise<void> {
    // A later request replaces an earlier one still waiting for the prompt.
    this.requestId = requestId;
    if (!this.guard.hasUnsavedChanges()) {
      this.guard.hideUnsavedChangesPrompt();
      await this.answer(true);
      return;
    }
    this.guard.hideQuitPrompt();
    this.guard.showUnsavedChangesPrompt();
  }
}
