import { describe, expect, it } from "vitest";
import {
  announcedTheme,
  chosenManualPage,
  currentSection,
  isDark,
  isExternalLink,
  startingTheme,
} from "./manual-rules";

describe("the manual's theme", () => {
  it.each([
    ["?theme=dark", "light", "dark"],
    ["?theme=purple", "light", "light"],
    ["", "dark", "dark"],
    ["", "sepia", "auto"],
    ["", null, "auto"],
  ])("address %j with %j stored starts %s", (search, stored, theme) => {
    expect(startingTheme(search, stored)).toBe(theme);
  });

  it("accepts only the three themes from the application, and auto follows the desktop", () => {
    expect(["auto", "light", "dark", "Dark", 3, null].map(announcedTheme)).toEqual([
      "auto",
      "light",
      "dark",
      null,
      null,
      null,
    ]);
    expect([isDark("auto", true), isDark("auto", false), isDark("light", true)]).toEqual([
      true,
      false,
      false,
    ]);
  });
});

describe("the language chooser", () => {
  it.each([
    ["fr", "#heterodyne", "fr/index.html#heterodyne"],
    ["en", "", "en/index.html"],
    ["de", "#faq", "en/index.html#faq"],
    [null, "", "en/index.html"],
  ])("stored %j with %j goes to %s", (stored, hash, page) => {
    expect(chosenManualPage(stored, hash)).toBe(page);
  });
});

describe("the section being read", () => {
  const headings = [
    { id: "introduction", top: -900 },
    { id: "getting-started", top: 95 },
    { id: "installation", top: 150 },
    { id: "first-launch", top: 250 },
  ];

  it.each([
    // window height → current section: the band is 10 % to 20 % of the height
    [1000, "installation"],
    [800, "installation"],
    [600, "getting-started"],
    [400, "introduction"],
  ])("in a window %d px high it is %s", (height, id) => {
    expect(currentSection(headings, height)).toBe(id);
  });

  it("is none before the first heading reaches the band", () => {
    expect(currentSection([{ id: "introduction", top: 300 }], 1000)).toBeNull();
  });
});

describe("links that leave the application", () => {
  it.each([
    ["https://veloran.example.org/support", true],
    ["HTTP://example.org", true],
    ["#faq", false],
    ["../fr/index.html", false],
    ["mailto:someone@example.org", false],
    ["javascript:alert(1)", false],
  ])("%s: %s", (href, external) => {
    expect(isExternalLink(href)).toBe(external);
  });
});
