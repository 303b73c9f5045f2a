import { describe, expect, test } from "vitest";
import { keyCommand, type KeyPress } from "./key-bindings";

function press(key: string, modifiers: Partial<KeyPress> = {}): KeyPress {
  return {
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    inField: false,
    onControl: false,
    ...modifiers,
  };
}

const ctrl = { ctrlKey: true };
const ctrlShift = { ctrlKey: true, shiftKey: true };

describe("keyCommand", () => {
  test.each([
    ["Ctrl+Z", press("z", ctrl), "undo"],
    ["Ctrl+Shift+Z is undo too", press("Z", ctrlShift), "undo"],
    ["Meta counts as Ctrl", press("o", { metaKey: true }), "open-file"],
    ["Ctrl+N", press("n", ctrl), "new-file"],
    ["Ctrl+S saves", press("s", ctrl), "save"],
    [
      "Ctrl+Shift+S shows the spectrogram, it does not save",
      press("S", ctrlShift),
      "show-spectrogram-only",
    ],
    ["Ctrl+Shift+O", press("O", ctrlShift), "show-waveform-only"],
    ["Ctrl+Shift+D", press("D", ctrlShift), "show-both-graphs"],
    ["Ctrl+Shift+L", press("L", ctrlShift), "show-left-only"],
    ["Ctrl+Shift+R", press("R", ctrlShift), "show-right-only"],
    ["Ctrl+Shift+F", press("F", ctrlShift), "show-both-channels"],
    ["Ctrl+Shift+P", press("P", ctrlShift), "power-spectrum"],
    ["Ctrl+Shift+T", press("T", ctrlShift), "analysis-table"],
    ["Ctrl+Shift+ArrowDown", press("ArrowDown", ctrlShift), "zoom-sequence"],
    ["Ctrl+Shift+ArrowLeft", press("ArrowLeft", ctrlShift), "reset-view"],
    ["Ctrl+ArrowUp", press("ArrowUp", ctrl), "zoom-in"],
    ["Ctrl+ArrowDown", press("ArrowDown", ctrl), "zoom-out"],
    ["Ctrl+P prints", press("p", ctrl), "print"],
    ["an unbound Ctrl+Shift key", press("Q", ctrlShift), null],
    ["an unbound Ctrl key", press("q", ctrl), null],
    [
      "Shift+N opens the next file (Shift is not examined without Ctrl)",
      press("N", { shiftKey: true }),
      "next-file",
    ],
    ["B", press("b"), "previous-file"],
    ["Escape", press("Escape"), "close-sequence"],
    ["Delete", press("Delete"), "delete-selection"],
    ["Space", press(" "), "toggle-playback"],
    ["S without Ctrl stops playback", press("s"), "stop-playback"],
    ["+", press("+"), "zoom-in"],
    ["=", press("="), "zoom-in"],
    ["-", press("-"), "zoom-out"],
    ["0", press("0"), "reset-view"],
    ["an unbound plain key", press("q"), null],
    ["a key typed into a field", press("n", { inField: true }), null],
    ["Ctrl+S in a field", press("s", { ...ctrl, inField: true }), null],
    ["Space on a focused button presses the button", press(" ", { onControl: true }), null],
    [
      "a letter on a focused button is still a shortcut",
      press("n", { onControl: true }),
      "next-file",
    ],
  ])("%s", (_name, keyPress, expected) => {
    expect(keyCommand(keyPress)).toBe(expected);
  });
});
