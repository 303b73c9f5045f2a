// The windows the main window creates: label, address, title, sizes, parent and focus of each,
// for a given language and theme. Plain values; creating and focusing windows happens elsewhere.

import { translate, type Language } from "../../i18n/translate";
import type { WebviewWindowOptions } from "../../platform/windows";
import type { Theme } from "../../settings/settings-types";
import { withWindowQuery } from "./window-query";

export const WINDOW_LABELS = {
  main: "main",
  powerSpectrum: "power-spectrum",
  analysisTable: "analysis-table",
  documentation: "documentation",
} as const;

export type WindowLabel = (typeof WINDOW_LABELS)[keyof typeof WINDOW_LABELS];

const PAGE = "index.html";

/** The page's address with the FFT size to show first, when one is given. */
export function powerSpectrumWindow(
  language: Language,
  theme: Theme,
  fftSize?: number | null,
): WebviewWindowOptions {
  const sizeQuery = fftSize === undefined || fftSize === null ? "" : `&fftSize=${fftSize}`;
  return {
    label: WINDOW_LABELS.powerSpectrum,
    url: withWindowQuery(`${PAGE}?powerSpectrum=1${sizeQuery}`, language, theme),
    title: translate(language, "window.powerSpectrum.title"),
    width: 860,
    height: 560,
    minWidth: 680,
    minHeight: 420,
    parent: WINDOW_LABELS.main,
    focus: true,
  };
}

/** The table window is deliberately not a child of the main window: it outlives a refused quit. */
export function analysisTableWindow(language: Language, theme: Theme): WebviewWindowOptions {
  return {
    label: WINDOW_LABELS.analysisTable,
    url: withWindowQuery(`${PAGE}?analysisTable=1`, language, theme),
    title: language === "en" ? "Veloran - Analysis table" : "Veloran - Tableau d'analyse",
    width: 1120,
    height: 720,
    minWidth: 760,
    minHeight: 520,
    focus: false,
  };
}

/** The manual exists per language; its pages take only the theme from the address. */
export function documentationWindow(language: Language, theme: Theme): WebviewWindowOptions {
  return {
    label: WINDOW_LABELS.documentation,
    url: withWindowQuery(`docs/${language === "en" ? "en" : "fr"}/index.html`, null, theme),
    title: "Veloran - Documentation",
    width: 1200,
    height: 800,
    minWidth: 1200,
    minHeight: 650,
    parent: WINDOW_LABELS.main,
    focus: false,
  };
}

/** The main window's title: the product name and the version the shell reports. */
export function mainWindowTitle(version: string): string {
  return `Veloran (${version})`;
}
