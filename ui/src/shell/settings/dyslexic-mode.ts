// The dyslexic reading mode: the stored flag that every window reads once when it loads, and the
// class that switches the page's typeface. The typeface itself is declared by the style sheets.

import {
  readStoredText,
  STORAGE_KEYS,
  type KeyValueStorage,
} from "../../storage/key-value-storage";

export const DYSLEXIC_MODE_CLASS = "dyslexic-mode";

/** The part of an element's class list needed to switch one class (a `DOMTokenList` fits). */
export interface ClassToggle {
  toggle(token: string, force?: boolean): boolean;
}

/** On exactly when the stored text is "true". */
export function readDyslexicMode(storage: KeyValueStorage): boolean {
  return readStoredText(storage, STORAGE_KEYS.dyslexicMode) === "true";
}

export function setDyslexicModeClass(classes: ClassToggle, on: boolean): void {
  classes.toggle(DYSLEXIC_MODE_CLASS, on);
}
