import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { LocalizationProvider, useLocalization } from "./localization-context";
import type { Language } from "./translate";

function Probe() {
  const { language, locale, t } = useLocalization();
  return createElement(
    "span",
    null,
    `${language}|${locale}|${t("modal.about.updateAvailable", { version: "2.0.0" })}`,
  );
}

function render(language?: Language): string {
  const probe = createElement(Probe);
  return renderToStaticMarkup(
    language === undefined ? probe : createElement(LocalizationProvider, { language }, probe),
  );
}

describe("LocalizationContext", () => {
  it.each([
    ["fr", "<span>fr|fr-FR|Mise à jour 2.0.0 disponible.</span>"],
    ["en", "<span>en|en-US|Update 2.0.0 available.</span>"],
  ] as const)("gives views inside a %s provider its language", (language, expected) => {
    expect(render(language)).toBe(expected);
  });

  it("speaks English outside any provider", () => {
    expect(render()).toBe("<span>en|en-US|Update 2.0.0 available.</span>");
  });
});
