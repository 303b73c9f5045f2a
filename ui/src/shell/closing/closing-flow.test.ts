import { describe, expect, it } from "vitest";
import {
  closingStep,
  INITIAL_CLOSING,
  type ClosingEvent,
  type ClosingState,
  type ClosingStep,
} from "./closing-flow";

const idle = INITIAL_CLOSING;
const confirming: ClosingState = { showQuitPrompt: true, closing: false };
const closing: ClosingState = { showQuitPrompt: false, closing: true };

describe("closing and quitting", () => {
  it.each<[string, ClosingState, ClosingEvent, ClosingStep]>([
    [
      "closing a clean sequence clears it",
      idle,
      { type: "close-sequence", dirty: false },
      { state: idle, effects: ["clear-sequence"] },
    ],
    [
      "closing a dirty sequence asks first",
      idle,
      { type: "close-sequence", dirty: true },
      { state: idle, effects: ["prompt-unsaved-close-sequence"] },
    ],
    [
      "quitting from the menu when clean closes the menu and asks for confirmation",
      idle,
      { type: "quit", dirty: false, from: "menu" },
      { state: confirming, effects: ["close-menu"] },
    ],
    [
      "quitting from the menu when dirty shows the unsaved prompt in quit mode",
      idle,
      { type: "quit", dirty: true, from: "menu" },
      { state: idle, effects: ["close-menu", "prompt-unsaved-quit"] },
    ],
    [
      "the window's close button leaves the menu alone",
      idle,
      { type: "quit", dirty: false, from: "window" },
      { state: confirming, effects: [] },
    ],
    [
      "the window's close button on a dirty document asks about the changes",
      idle,
      { type: "quit", dirty: true, from: "window" },
      { state: idle, effects: ["prompt-unsaved-quit"] },
    ],
    [
      "Cancel on the confirmation hides it",
      confirming,
      { type: "quit-answer", answer: "cancel" },
      { state: idle, effects: [] },
    ],
    [
      "Quit on the confirmation asks the analysis table",
      confirming,
      { type: "quit-answer", answer: "quit" },
      { state: closing, effects: ["ask-table"] },
    ],
    [
      "an answer with no confirmation shown does nothing",
      idle,
      { type: "quit-answer", answer: "quit" },
      { state: idle, effects: [] },
    ],
    [
      "the unsaved prompt let a close go on",
      idle,
      { type: "unsaved-proceed", mode: "close-sequence" },
      { state: idle, effects: ["clear-sequence"] },
    ],
    [
      "the unsaved prompt let a quit go on, with no confirmation after it",
      idle,
      { type: "unsaved-proceed", mode: "quit" },
      { state: closing, effects: ["ask-table"] },
    ],
    [
      "the table accepts: the windows go",
      closing,
      { type: "table-answer", accepted: true },
      { state: closing, effects: ["destroy-windows"] },
    ],
    [
      "the table refuses: everything stays",
      closing,
      { type: "table-answer", accepted: false },
      { state: idle, effects: [] },
    ],
    [
      "a late answer after closing was abandoned does nothing",
      idle,
      { type: "table-answer", accepted: true },
      { state: idle, effects: [] },
    ],
    [
      "a new quit request while the table is still deciding starts over",
      closing,
      { type: "quit", dirty: false, from: "window" },
      { state: { showQuitPrompt: true, closing: true }, effects: [] },
    ],
  ])("%s", (_name, state, event, expected) => {
    expect(closingStep(state, event)).toEqual(expected);
  });
});
