// The main window's keyboard: which command a key press stands for, as a pure decision, and the
// handler that runs the commands this window offers. Each command checks its own preconditions;
// the handler only decides whether a key is consumed.

/** Every command a key of the main window can stand for. */
export type KeyCommand =
  | "undo"
  | "select-mode-navigate"
  | "select-mode-measure"
  | "show-right-only"
  | "show-left-only"
  | "show-both-channels"
  | "show-spectrogram-only"
  | "show-waveform-only"
  | "show-both-graphs"
  | "power-spectrum"
  | "analysis-table"
  | "zoom-sequence"
  | "reset-view"
  | "new-file"
  | "open-file"
  | "save"
  | "cut"
  | "copy"
  | "paste"
  | "select-all"
  | "print"
  | "zoom-in"
  | "zoom-out"
  | "close-sequence"
  | "delete-selection"
  | "silence-selection"
  | "next-file"
  | "previous-file"
  | "toggle-playback"
  | "stop-playback";

export interface KeyPress {
  /** The event's key value. */
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly shiftKey: boolean;
  /** The press is aimed at an input, a choice list or a text area. */
  readonly inField: boolean;
  /** The press is aimed at a button or another control that Space activates. */
  readonly onControl: boolean;
}

const CTRL_SHIFT_LETTERS: Readonly<Record<string, KeyCommand>> = {
  a: "select-mode-navigate",
  m: "select-mode-measure",
  r: "show-right-only",
  l: "show-left-only",
  f: "show-both-channels",
  s: "show-spectrogram-only",
  o: "show-waveform-only",
  d: "show-both-graphs",
  p: "power-spectrum",
  t: "analysis-table",
};

const CTRL_LETTERS: Readonly<Record<string, KeyCommand>> = {
  n: "new-file",
  o: "open-file",
  s: "save",
  x: "cut",
  c: "copy",
  v: "paste",
  a: "select-all",
  p: "print",
};

/** Plain keys in the order they are tested; the first match wins. */
const PLAIN_KEYS: readonly [(key: string, lower: string) => boolean, KeyCommand][] = [
  [(key) => key === "Escape", "close-sequence"],
  [(key) => key === "Delete", "delete-selection"],
  [(_key, lower) => lower === "m", "silence-selection"],
  [(_key, lower) => lower === "n", "next-file"],
  [(_key, lower) => lower === "b", "previous-file"],
  [(key) => key === " ", "toggle-playback"],
  [(_key, lower) => lower === "s", "stop-playback"],
  [(key) => key === "+" || key === "=", "zoom-in"],
  [(key) => key === "-", "zoom-out"],
  [(key) => key === "0", "reset-view"],
];

/** The command a key press stands for, or null when it is left to the web view. */
export function keyCommand(press: KeyPress): KeyCommand | null {
  if (press.inField) return null;
  if (press.onControl && press.key === " ") return null;
  const ctrl = press.ctrlKey || press.metaKey;
  const lower = press.key.toLowerCase();
  if (ctrl && lower === "z") return "undo";
  if (ctrl && press.shiftKey) {
    if (press.key === "ArrowDown") return "zoom-sequence";
    if (press.key === "ArrowLeft") return "reset-view";
    return CTRL_SHIFT_LETTERS[lower] ?? null;
  }
  if (ctrl) {
    if (press.key === "ArrowUp") return "zoom-in";
    if (press.key === "ArrowDown") return "zoom-out";
    return CTRL_LETTERS[lower] ?? null;
  }
  return PLAIN_KEYS.find(([matches]) => matches(press.key, lower))?.[1] ?? null;
}

/** Whether a key event's target is a field that takes the key itself. */
export function isFieldTarget(target: EventTarget | null): boolean {
  return target instanceof Element && ["INPUT", "SELECT", "TEXTAREA"].includes(target.tagName);
}

const SPACE_ACTIVATED_ROLES = new Set([
  "button",
  "checkbox",
  "menuitem",
  "menuitemcheckbox",
  "menuitemradio",
  "option",
  "radio",
  "switch",
  "tab",
]);

/** Whether a key event's target is a control that Space presses, such as a focused button. */
export function isSpaceActivatedTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.tagName === "BUTTON" || target.tagName === "SUMMARY") return true;
  if (target.tagName === "A" && target.hasAttribute("href")) return true;
  return SPACE_ACTIVATED_ROLES.has(target.getAttribute("role") ?? "");
}

/**
 * Runs a command; answers whether the key is consumed. A command the window does not offer, or
 * one that declines (the power spectrum without samples), leaves the key alone.
 */
export type KeyCommandRunner = (command: KeyCommand) => boolean;

/** Listens to every key press of the window until the returned function is called. */
export function installKeyHandler(target: Window, run: KeyCommandRunner): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    const command = keyCommand({
      key: event.key,
      ctrlKey: event.ctrlKey,
      metaKey: event.metaKey,
      shiftKey: event.shiftKey,
      inField: isFieldTarget(event.target),
      onControl: isSpaceActivatedTarget(event.target),
    });
    if (command !== null && run(command)) event.preventDefault();
  };
  target.addEventListener("keydown", onKeyDown);
  return () => target.removeEventListener("keydown", onKeyDown);
}
