// Window addresses and their query: building the query a new window gets, and reading it when a
// page starts to decide its root view, language and theme. Window creation itself lives elsewhere.

import { isLanguage, type Language } from "../../i18n/translate";
import type { KeyValueStorage } from "../../storage/key-value-storage";
import { readStoredLanguage, readStoredTheme } from "../settings/settings-storage";
import { isFftSize, isTheme, type Theme } from "../../settings/settings-types";

/** Appends "lang" then "theme", each only when given, after "?" or "&" as the address needs. */
export function withWindowQuery(
  address: string,
  language?: Language | null,
  theme?: Theme | null,
): string {
  const parameters: string[] = [];
  if (language) {
    parameters.push(`lang=${language}`);
  }
  if (theme) {
    parameters.push(`theme=${theme}`);
  }
  if (parameters.length === 0) {
    return address;
  }
  return `${address}${address.includes("?") ? "&" : "?"}${parameters.join("&")}`;
}

export type RootView = "main" | "powerSpectrum" | "analysisTable";

export interface PageQuery {
  view: RootView;
  language: Language;
  theme: Theme;
  /** The power spectrum page's first FFT size, when the address names one of the offered sizes. */
  fftSize: number | null;
}

/** Reads a page's query (`location.search`), falling back to stored values, then to defaults. */
export function readPageQuery(search: string, storage: KeyValueStorage): PageQuery {
  const parameters = new URLSearchParams(search);
  const view: RootView = parameters.has("analysisTable")
    ? "analysisTable"
    : parameters.has("powerSpectrum")
      ? "powerSpectrum"
      : "main";
  const language = parameters.get("lang");
  const theme = parameters.get("theme");
  const fftSizeText = parameters.get("fftSize");
  const fftSize = fftSizeText === null || fftSizeText.trim() === "" ? NaN : Number(fftSizeText);
  return {
    view,
    language: isLanguage(language) ? language : readStoredLanguage(storage),
    theme: isTheme(theme) ? theme : readStoredTheme(storage),
    fftSize: isFftSize(fftSize) ? fftSize : null,
  };
}
