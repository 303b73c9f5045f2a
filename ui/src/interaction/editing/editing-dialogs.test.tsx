import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { LocalizationProvider } from "../../i18n/localization-context";
import type { Language } from "../../i18n/translate";
import { cutoffFromField, volumeFromField } from "./dialog-values";
import { EditingDialogs } from "./editing-dialogs";
import { editingHarness } from "./editing-test-support";

async function render(
  language: Language,
  popup: "volume" | "filters" | null,
  family = "butterworth",
) {
  const h = await editingHarness(1, 384000, 10);
  h.operations.settings.update({
    editPopup: popup,
    filter: { ...h.operations.settings.getSnapshot().filter, family: family as "butterworth" },
  });
  return renderToStaticMarkup(
    <LocalizationProvider language={language}>
      <EditingDialogs operations={h.operations} sampleRate={384000} />
    </LocalizationProvider>,
  );
}

describe("editing dialogs", () => {
  it("the volume dialog has its labelled field from 0 in steps of 1 and its hint", async () => {
    const html = await render("en", "volume");
    expect(html).toContain('role="dialog"');
    expect(html).toContain("Adjust volume");
    expect(html).toMatch(
      /<span>Selection volume \(%\)<\/span><input[^>]*min="0"[^>]*step="1"[^>]*value="100"/,
    );
    expect(html).toContain("100% keeps the current level. A higher value increases the volume.");
    expect(html).toContain(">Cancel<");
    expect(html).toContain(">Apply<");
  });

  it.each([
    ["en", "butterworth", "Frequencies above · Lowpass", false],
    ["fr", "elliptic", "Fréquences au-dessus · Passe-bas", true],
  ] as const)("the filters dialog in %s (%s)", async (language, family, lowpass, ellipticHint) => {
    const html = await render(language, "filters", family);
    expect(html).toContain(lowpass);
    // The cutoff field stops 1 Hz below half the document's own rate.
    expect(html).toMatch(/<input[^>]*min="1"[^>]*max="191999"[^>]*step="1"[^>]*value="10000"/);
    expect(html).toMatch(/<option value="8">8<\/option>/);
    expect(html.includes("60 dB")).toBe(ellipticHint);
  });

  it("nothing is drawn with no dialog open", async () => {
    expect(await render("en", null)).toBe("");
  });
});

describe("dialog field values", () => {
  it.each([
    ["150", 150],
    ["-20", 0],
    ["", 100],
    ["abc", 100],
    ["2.5", 2.5],
  ])("volume %j gives %d", (text, expected) => {
    expect(volumeFromField(text, 100)).toBe(expected);
  });

  it.each([
    ["5000", 5000],
    ["0", 1],
    ["900000", 191999],
    ["", 10000],
  ])("cutoff %j at 384 kHz gives %d", (text, expected) => {
    expect(cutoffFromField(text, 10000, 384000)).toBe(expected);
  });
});
