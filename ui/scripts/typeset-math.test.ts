import { describe, expect, it } from "vitest";
import { typesetFormulas } from "./typeset-math";

describe("typesetting the manual's formulas", () => {
  it("turns inline and display TeX into MathML and leaves the text around it", () => {
    const html = typesetFormulas(
      "<p>Resolution \\(\\Delta f = \\frac{f_s}{N}\\) and \\[F = k\\] end.</p>",
    );
    expect(html).not.toContain("\\frac");
    expect(html).not.toContain("\\(");
    expect(html).toMatch(
      /^<p>Resolution <math[^>]*>.*<mfrac>.*<\/math> and <math[^>]*display="block"/s,
    );
    expect(html.endsWith("</math> end.</p>")).toBe(true);
  });

  it("reads HTML escapes inside a formula as TeX characters", () => {
    const html = typesetFormulas("\\(\\begin{cases} a &amp; u > 0 \\end{cases}\\)");
    expect(html).toContain("<mtable");
    expect(html).not.toContain("&amp;amp;");
  });

  it("fails on a formula that does not parse, so a broken page never ships", () => {
    expect(() => typesetFormulas("\\(\\frac{1}\\)")).toThrow();
  });

  it("typesets every formula of both manual pages", async () => {
    const { readFile } = await import("node:fs/promises");
    for (const language of ["en", "fr"]) {
      const page = await readFile(
        new URL(`../docs/${language}/index.html`, import.meta.url),
        "utf8",
      );
      const html = typesetFormulas(page);
      expect(html, language).not.toMatch(/\\\(|\\\[/);
      expect((html.match(/<math/g) ?? []).length, language).toBeGreaterThanOrEqual(10);
    }
  });
});
