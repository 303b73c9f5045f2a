// How a power spectrum or analysis table page keeps the main window's open flag right: {open: true}
// once the page is listening, {open: false} when the user closes the window and when the page
// ends. Whether a close may go ahead (the table's prompts) is the page's own decision.

import type { CloseRequest } from "../../platform/windows";
import { WINDOW_EVENTS } from "./window-events";
import type { EventBus, Unlisten } from "./window-shell";

export type WindowStateEvent =
  typeof WINDOW_EVENTS.powerSpectrumWindowState | typeof WINDOW_EVENTS.analysisTableWindowState;

export interface WindowStateLinkOptions {
  bus: EventBus;
  stateEvent: WindowStateEvent;
  /** Registers a handler for the user's close requests of this window (the shell's). */
  onCloseRequested(handler: (request: CloseRequest) => Promise<void>): Unlisten;
  /** Where "pagehide" is observed; the page's window. */
  page?: Pick<EventTarget, "addEventListener" | "removeEventListener">;
}

function sendState(bus: EventBus, stateEvent: WindowStateEvent, open: boolean): Promise<void> {
  return bus
    .emit(stateEvent, { open })
    .catch((error: unknown) => console.error("Unable to announce the window state.", error));
}

/**
 * Announces the window open now. A close asked for by the user is announced and let through; the
 * announcement is sent before the window goes, since a destroyed page sends nothing.
 */
export function linkWindowState(options: WindowStateLinkOptions): Unlisten {
  const { bus, stateEvent, page } = options;
  const stopClose = options.onCloseRequested(() => sendState(bus, stateEvent, false));
  const onPageHide = () => void sendState(bus, stateEvent, false);
  page?.addEventListener("pagehide", onPageHide);
  void sendState(bus, stateEvent, true);
  return () => {
    stopClose();
    page?.removeEventListener("pagehide", onPageHide);
  };
}
