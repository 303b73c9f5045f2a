// The web view's local storage as the interface uses it: its keys, and reads and writes that log
// a refusal instead of throwing. Which module writes which key, and what the values mean, is
// decided by the owner of each key, never here.

/** The part of the web view's local storage that the interface uses. */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export const STORAGE_KEYS = {
  defaults: "veloran-defaults",
  generalSettings: "veloran-general-settings",
  uiSettings: "veloran-ui-settings",
  theme: "veloran-theme",
  language: "veloran-language",
  dyslexicMode: "veloran-dyslexic-mode",
  sidebarWidth: "veloran-sidebar-width",
  currentDirectory: "veloran-current-directory",
  powerSpectrum: "veloran-power-spectrum",
  powerSpectrumLoading: "veloran-power-spectrum-loading",
} as const;

/** The stored text, or null when it is absent or storage cannot be read. */
export function readStoredText(storage: KeyValueStorage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch (error) {
    console.warn("Unable to read from local storage.", key, error);
    return null;
  }
}

/** Stores the text; a refused write (a full storage, for example) is logged and reported false. */
export function writeStoredText(storage: KeyValueStorage, key: string, value: string): boolean {
  try {
    storage.setItem(key, value);
    return true;
  } catch (error) {
    console.warn("Unable to write to local storage.", key, error);
    return false;
  }
}

/** Removes the key; a refused removal is logged. */
export function removeStoredItem(storage: KeyValueStorage, key: string): void {
  try {
    storage.removeItem(key);
  } catch (error) {
    console.warn("Unable to write to local storage.", key, error);
  }
}

export function writeStoredJson(storage: KeyValueStorage, key: string, value: unknown): boolean {
  return writeStoredText(storage, key, JSON.stringify(value));
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * The fallback's fields overridden by those of the stored JSON record. The fallback alone when
 * the key is absent or empty, the text does not parse, or it holds something other than a record.
 */
export function readStoredJson(
  storage: KeyValueStorage,
  key: string,
  fallback: Readonly<Record<string, unknown>>,
): Readonly<Record<string, unknown>> {
  const text = readStoredText(storage, key);
  if (text === null || text === "") {
    return fallback;
  }
  try {
    const parsed: unknown = JSON.parse(text);
    return isRecord(parsed) ? { ...fallback, ...parsed } : fallback;
  } catch {
    return fallback;
  }
}
