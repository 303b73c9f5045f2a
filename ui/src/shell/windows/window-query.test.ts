import { describe, expect, it } from "vitest";
import type { KeyValueStorage } from "../../storage/key-value-storage";
import { readPageQuery, withWindowQuery } from "./window-query";

describe("withWindowQuery", () => {
  it.each([
    ["?analysisTable=1", "en", "dark", "?analysisTable=1&lang=en&theme=dark"],
    [
      "?powerSpectrum=1&fftSize=1024",
      "fr",
      "auto",
      "?powerSpectrum=1&fftSize=1024&lang=fr&theme=auto",
    ],
    ["docs/fr/index.html", undefined, "light", "docs/fr/index.html?theme=light"],
    ["index.html", "fr", null, "index.html?lang=fr"],
    ["?powerSpectrum=1", undefined, undefined, "?powerSpectrum=1"],
  ] as const)("%s with %s and %s gives %s", (address, language, theme, expected) => {
    expect(withWindowQuery(address, language, theme)).toBe(expected);
  });
});

describe("readPageQuery", () => {
  const storageWith = (values: Record<string, string>): KeyValueStorage => ({
    getItem: (key) => (Object.hasOwn(values, key) ? values[key] : null),
    setItem: () => undefined,
    removeItem: () => undefined,
  });
  const stored = storageWith({ "veloran-language": "fr", "veloran-theme": "dark" });
  const empty = storageWith({});

  it.each([
    ["", empty, { view: "main", language: "en", theme: "auto", fftSize: null }],
    ["", stored, { view: "main", language: "fr", theme: "dark", fftSize: null }],
    [
      "?powerSpectrum=1&fftSize=2048&lang=en&theme=light",
      stored,
      { view: "powerSpectrum", language: "en", theme: "light", fftSize: 2048 },
    ],
    // parameters outside their lists fall back to storage
    [
      "?powerSpectrum=1&fftSize=1000&lang=de&theme=blue",
      stored,
      { view: "powerSpectrum", language: "fr", theme: "dark", fftSize: null },
    ],
    [
      "?powerSpectrum=1&fftSize=",
      empty,
      { view: "powerSpectrum", language: "en", theme: "auto", fftSize: null },
    ],
    // the analysis table wins when both pages are named
    [
      "?powerSpectrum=1&analysisTable=1&lang=fr",
      empty,
      { view: "analysisTable", language: "fr", theme: "auto", fftSize: null },
    ],
  ] as const)("reads %j", (search, storage, expected) => {
    expect(readPageQuery(search, storage)).toEqual(expected);
  });
});
