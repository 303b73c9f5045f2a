// Closing the sequence and quitting as a pure state machine: what each request and each answer
// leads to, given whether the document is dirty. The unsaved-changes prompt itself belongs to the
// frame; the effects listed here are carried out by the closing controller.

export interface ClosingState {
  readonly showQuitPrompt: boolean;
  /** The analysis table has been asked for leave and has not answered yet. */
  readonly closing: boolean;
}

export const INITIAL_CLOSING: ClosingState = { showQuitPrompt: false, closing: false };

export type ClosingEvent =
  /** "Close sequence" from the menu or the Escape key. */
  | { readonly type: "close-sequence"; readonly dirty: boolean }
  /** "Quit" from the menu, or the window's close button (which leaves the menu as it is). */
  | { readonly type: "quit"; readonly dirty: boolean; readonly from: "menu" | "window" }
  | { readonly type: "quit-answer"; readonly answer: "cancel" | "quit" }
  /** The unsaved-changes prompt was answered "No", or "Yes" and the save succeeded. */
  | { readonly type: "unsaved-proceed"; readonly mode: "quit" | "close-sequence" }
  | { readonly type: "close-application" }
  | { readonly type: "table-answer"; readonly accepted: boolean };

export type ClosingEffect =
  | "close-menu"
  | "prompt-unsaved-close-sequence"
  | "prompt-unsaved-quit"
  | "clear-sequence"
  /** Ask the analysis table for leave. */
  | "ask-table"
  /** Take down the documentation window, then the main window. */
  | "destroy-windows";

export interface ClosingStep {
  readonly state: ClosingState;
  readonly effects: readonly ClosingEffect[];
}

export function closingStep(state: ClosingState, event: ClosingEvent): ClosingStep {
  switch (event.type) {
    case "close-sequence":
      return {
        state,
        effects: event.dirty ? ["prompt-unsaved-close-sequence"] : ["clear-sequence"],
      };
    case "quit": {
      const closeMenu: readonly ClosingEffect[] = event.from === "menu" ? ["close-menu"] : [];
      if (event.dirty) return { state, effects: [...closeMenu, "prompt-unsaved-quit"] };
      return { state: { ...state, showQuitPrompt: true }, effects: closeMenu };
    }
    case "quit-answer":
      if (!state.showQuitPrompt) return { state, effects: [] };
      if (event.answer === "cancel")
        return { state: { ...state, showQuitPrompt: false }, effects: [] };
      return startClosing();
    case "unsaved-proceed":
      return event.mode === "close-sequence"
        ? { state, effects: ["clear-sequence"] }
        : startClosing();
    case "close-application":
      return startClosing();
    case "table-answer":
      // Only a handshake still waited for counts; a refusal leaves every window open.
      if (!state.closing) return { state, effects: [] };
      return event.accepted
        ? { state, effects: ["destroy-windows"] }
        : { state: { ...state, closing: false }, effects: [] };
  }
}

function startClosing(): ClosingStep {
  return { state: { showQuitPrompt: false, closing: true }, effects: ["ask-table"] };
}
