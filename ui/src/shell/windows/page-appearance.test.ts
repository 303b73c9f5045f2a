import { describe, expect, it } from "vitest";
import type { ColorSchemeSource } from "../settings/color-scheme";
import { fakeShell } from "./fake-window-shell";
import { PageAppearance } from "./page-appearance";

function setup(theme: "auto" | "light" | "dark", prefersDark = false) {
  let desktopListener: ((dark: boolean) => void) | undefined;
  const colorScheme: ColorSchemeSource = {
    prefersDark: () => prefersDark,
    subscribe: (listener) => {
      desktopListener = listener;
      return () => (desktopListener = undefined);
    },
  };
  const classes = new Set<string>();
  const rootClasses = {
    toggle: (token: string, force?: boolean) => {
      const on = force ?? !classes.has(token);
      if (on) classes.add(token);
      else classes.delete(token);
      return on;
    },
  };
  const appearance = new PageAppearance({ language: "en", theme, colorScheme, rootClasses });
  const { bus, flush } = fakeShell();
  const stop = appearance.listenTo(bus);
  let notified = 0;
  appearance.subscribe(() => (notified += 1));
  return {
    appearance,
    bus,
    flush,
    stop,
    dark: () => classes.has("dark-theme"),
    desktopPrefersDark: (dark: boolean) => desktopListener?.(dark),
    notified: () => notified,
  };
}

describe("PageAppearance", () => {
  it("switches to a valid language or theme received, and ignores anything else", async () => {
    const page = setup("light");
    for (const [name, payload] of [
      ["language-changed", "de"],
      ["language-changed", { language: "fr" }],
      ["theme-changed", "blue"],
      ["theme-changed", null],
    ] as const) {
      await page.bus.emit(name, payload);
    }
    await page.flush();
    expect(page.appearance.getSnapshot()).toEqual({
      language: "en",
      theme: "light",
      darkTheme: false,
    });
    expect(page.notified()).toBe(0);

    await page.bus.emit("language-changed", "fr");
    await page.bus.emit("theme-changed", "dark");
    await page.flush();
    expect(page.appearance.getSnapshot()).toEqual({
      language: "fr",
      theme: "dark",
      darkTheme: true,
    });
    expect(page.dark()).toBe(true);
  });

  it("stops following the events once unlistened", async () => {
    const page = setup("light");
    page.stop();
    await page.bus.emit("language-changed", "fr");
    await page.flush();
    expect(page.appearance.getSnapshot().language).toBe("en");
  });

  it.each([
    // theme, desktop prefers dark at start, dark look at start, after the desktop turns light
    ["auto", true, true, false],
    ["auto", false, false, false],
    ["dark", false, true, true],
    ["light", true, false, false],
  ] as const)(
    "%s with a dark desktop %s is dark %s",
    (theme, prefersDark, darkAtStart, darkAfter) => {
      const page = setup(theme, prefersDark);
      expect(page.dark()).toBe(darkAtStart);
      page.desktopPrefersDark(false);
      expect(page.dark()).toBe(darkAfter);
      expect(page.appearance.getSnapshot().darkTheme).toBe(darkAfter);
    },
  );

  it("an auto page follows the desktop after switching from a fixed theme", async () => {
    const page = setup("light", true);
    await page.bus.emit("theme-changed", "auto");
    await page.flush();
    expect(page.dark()).toBe(true);
  });
});
