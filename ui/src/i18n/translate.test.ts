import { describe, expect, it } from "vitest";
import { en, type TranslationKey } from "./en";
import { fr } from "./fr";
import { fillPlaceholders, localeOf, normalizeLanguage, translate } from "./translate";

describe("text tables", () => {
  const englishKeys = Object.keys(en).sort();

  it("hold the same keys in both languages", () => {
    expect(Object.keys(fr).sort()).toEqual(englishKeys);
  });

  it("have a text for every French key", () => {
    const empty = Object.entries(fr).filter(([, text]) => text.trim() === "");
    expect(empty).toEqual([]);
  });

  it("use the same placeholders in both languages", () => {
    const placeholders = (text: string) => (text.match(/\{[A-Za-z0-9_]+\}/g) ?? []).sort();
    const french: Readonly<Record<string, string>> = fr;
    const differing = Object.entries(en)
      .filter(([key, text]) => placeholders(text).join() !== placeholders(french[key] ?? "").join())
      .map(([key]) => key);
    expect(differing).toEqual([]);
  });

  it("put a space before French high punctuation", () => {
    const tight = Object.entries(fr).filter(([, text]) => /\S[?!:]/.test(text));
    expect(tight).toEqual([]);
  });
});

describe("translate", () => {
  it.each([
    ["fr", "modal.about.updateAvailable", { version: "1.4.0" }, "Mise à jour 1.4.0 disponible."],
    ["en", "modal.about.updateAvailable", { version: "1.4.0" }, "Update 1.4.0 available."],
    ["fr", "modal.about.updateAvailable", undefined, "Mise à jour {version} disponible."],
    ["en", "table.defaultColumnName", { index: 3 }, "Column 3"],
    ["fr", "table.defaultColumnName", { index: 3 }, "Colonne 3"],
    ["en", "common.cancel", undefined, "Cancel"],
    // any language other than French reads the English table
    ["de", "common.cancel", undefined, "Cancel"],
    ["", "workspace.channel.multiple", { channels: 4 }, "4 channels"],
  ] as const)("%s %s %j gives %s", (language, key, parameters, expected) => {
    expect(translate(language, key, parameters)).toBe(expected);
  });

  it("falls back to English for a key the language lacks", () => {
    const table = fr as Partial<Record<TranslationKey, string>>;
    const saved = table["common.yes"];
    delete table["common.yes"];
    try {
      expect(translate("fr", "common.yes")).toBe("Yes");
    } finally {
      table["common.yes"] = saved;
    }
  });

  it("fills several placeholders and keeps those without a parameter", () => {
    expect(
      translate("en", "warning.wavMetadataInconsistent", {
        declaredRate: "44 100",
        inferredRate: "88 200",
      }),
    ).toBe(
      "Inconsistent WAV metadata: the RIFF block declares 44 100 Hz, but the byte rate corresponds to 88 200 Hz and {duration} s. Check the sample rate used in Audio Format.",
    );
  });
});

describe("fillPlaceholders", () => {
  it.each([
    ["{a}{a} {b_2}", { a: 1, b_2: "x" }, "11 x"],
    ["{a} {missing}", { a: 0 }, "0 {missing}"],
    ["{not-a-name} {a b}", { "not-a-name": 1, "a b": 2 }, "{not-a-name} {a b}"],
    ["{toString}", {}, "{toString}"],
    ["$& {a}", { a: "$1" }, "$& $1"],
  ])("%s with %j gives %s", (text, parameters, expected) => {
    expect(fillPlaceholders(text, parameters)).toBe(expected);
  });
});

describe("languages", () => {
  it.each([
    ["fr", "fr", "fr-FR"],
    ["en", "en", "en-US"],
    ["FR", "en", "en-US"],
    [undefined, "en", "en-US"],
  ])("%s counts as %s with locale %s", (value, language, locale) => {
    expect(normalizeLanguage(value)).toBe(language);
    expect(localeOf(normalizeLanguage(value))).toBe(locale);
  });
});
