import { describe, expect, it } from "vitest";
import {
  analysisTableWindow,
  documentationWindow,
  powerSpectrumWindow,
} from "./window-definitions";

describe("window definitions", () => {
  it.each([
    [
      "power spectrum, English, dark, FFT 1024",
      powerSpectrumWindow("en", "dark", 1024),
      {
        label: "power-spectrum",
        url: "index.html?powerSpectrum=1&fftSize=1024&lang=en&theme=dark",
        title: "Veloran - Power Spectrum",
        width: 860,
        height: 560,
        minWidth: 680,
        minHeight: 420,
        parent: "main",
        focus: true,
      },
    ],
    [
      "power spectrum, French, auto, no size",
      powerSpectrumWindow("fr", "auto"),
      {
        label: "power-spectrum",
        url: "index.html?powerSpectrum=1&lang=fr&theme=auto",
        title: "Veloran - Densité spectrale",
        width: 860,
        height: 560,
        minWidth: 680,
        minHeight: 420,
        parent: "main",
        focus: true,
      },
    ],
    [
      "analysis table, English, light",
      analysisTableWindow("en", "light"),
      {
        label: "analysis-table",
        url: "index.html?analysisTable=1&lang=en&theme=light",
        title: "Veloran - Analysis table",
        width: 1120,
        height: 720,
        minWidth: 760,
        minHeight: 520,
        focus: false,
      },
    ],
    [
      "analysis table, French, dark",
      analysisTableWindow("fr", "dark"),
      {
        label: "analysis-table",
        url: "index.html?analysisTable=1&lang=fr&theme=dark",
        title: "Veloran - Tableau d'analyse",
        width: 1120,
        height: 720,
        minWidth: 760,
        minHeight: 520,
        focus: false,
      },
    ],
    // the manual is chosen by language, which the address then does not repeat
    [
      "documentation, French, light",
      documentationWindow("fr", "light"),
      {
        label: "documentation",
        url: "docs/fr/index.html?theme=light",
        title: "Veloran - Documentation",
        width: 1200,
        height: 800,
        minWidth: 1200,
        minHeight: 650,
        parent: "main",
        focus: false,
      },
    ],
    [
      "documentation, English, auto",
      documentationWindow("en", "auto"),
      {
        label: "documentation",
        url: "docs/en/index.html?theme=auto",
        title: "Veloran - Documentation",
        width: 1200,
        height: 800,
        minWidth: 1200,
        minHeight: 650,
        parent: "main",
        focus: false,
      },
    ],
  ])("%s", (_, definition, expected) => {
    expect(definition).toEqual(expected);
  });
});
