// The manual's front page: it replaces itself with the page in the interface language kept in
// storage, keeping the fragment. Its two plain links serve a browser where this does not run.

import { STORAGE_KEYS } from "../storage/key-value-storage";
import { chosenManualPage } from "./manual-rules";

function storedLanguage(): string | null {
  try {
    return window.localStorage.getItem(STORAGE_KEYS.language);
  } catch {
    return null;
  }
}

window.location.replace(chosenManualPage(storedLanguage(), window.location.hash));
