import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { LocalizationProvider } from "../../i18n/localization-context";
import type { Language } from "../../i18n/translate";
import { ShortcutWindow } from "./shortcut-window";
import { ShortcutWindowView } from "./shortcut-window-view";

function markup(language: Language, shown: boolean): string {
  const window = new ShortcutWindow();
  if (shown) window.show();
  return renderToStaticMarkup(
    <LocalizationProvider language={language}>
      <ShortcutWindowView window={window} />
    </LocalizationProvider>,
  );
}

/** Each line of the window as its key label and its action text. */
function lines(html: string): [string, string][] {
  return Array.from(
    html.matchAll(/<dt><kbd>(.*?)<\/kbd><\/dt><dd>(.*?)<\/dd>/g),
    (match) => [match[1], match[2]] as [string, string],
  );
}

describe("the shortcut reference window", () => {
  it("draws nothing while hidden", () => {
    expect(markup("en", false)).toBe("");
  });

  it("lists the three sections with English labels", () => {
    const html = markup("en", true);
    for (const title of ["File and edit", "Playback and tools", "Graph display"]) {
      expect(html).toContain(`<h3>${title}</h3>`);
    }
    const shown = lines(html);
    expect(shown[0]).toEqual(["Ctrl + N", "New file"]);
    expect(shown).toContainEqual(["Ctrl + Shift + ↓", "Zoom sequence"]);
    expect(shown.at(-1)).toEqual(["Ctrl + Shift + P", "Show Power Spectrum"]);
  });

  it("localises the key names in French", () => {
    const keys = lines(markup("fr", true)).map(([key]) => key);
    for (const key of ["Échap", "Suppr", "Espace", "Ctrl + Maj + T"]) {
      expect(keys).toContain(key);
    }
    expect(keys.join(" ")).not.toMatch(/Shift|Escape|Delete|Space/);
  });
});
