import { describe, expect, it } from "vitest";
import type { ColorSchemeSource } from "../settings/color-scheme";
import type { KeyValueStorage } from "../../storage/key-value-storage";
import { fakeShell } from "./fake-window-shell";
import { MainWindowSession } from "./main-window-session";
import { PageAppearance } from "./page-appearance";

const lightDesktop: ColorSchemeSource = { prefersDark: () => false, subscribe: () => () => {} };

function setup(
  stored: Record<string, string> = {},
  version: Promise<string> = Promise.resolve("1.3.1"),
) {
  const fake = fakeShell();
  const values = new Map(Object.entries(stored));
  const storage: KeyValueStorage = {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => {
      fake.log.push(`write ${key} ${value}`);
      values.set(key, value);
    },
    removeItem: (key) => {
      fake.log.push(`remove ${key}`);
      values.delete(key);
    },
  };
  // The page started in English: the main window has no query, and what it read may be stale.
  const appearance = new PageAppearance({
    language: "en",
    theme: "auto",
    colorScheme: lightDesktop,
  });
  appearance.listenTo(fake.bus);
  const titles: string[] = [];
  const session = new MainWindowSession({
    storage,
    bus: fake.bus,
    shell: fake.shell,
    appearance,
    colorScheme: lightDesktop,
    appVersion: () => version,
    setTitle: async (title) => {
      titles.push(title);
    },
  });
  return { ...fake, values, appearance, session, titles };
}

describe("MainWindowSession start", () => {
  it("forgets the shared directory, announces the stored theme and titles the window", async () => {
    const { session, log, titles, appearance } = setup({
      "veloran-theme": "dark",
      "veloran-language": "fr",
      "veloran-current-directory": "/data/old",
    });
    await session.titled;
    expect(log).toEqual(["remove veloran-current-directory", 'emit theme-changed "dark"']);
    expect(titles).toEqual(["Veloran (1.3.1)"]);
    expect(appearance.getSnapshot()).toMatchObject({
      language: "fr",
      theme: "dark",
      darkTheme: true,
    });
  });

  it("titles the window with the built-in version when the shell cannot report one", async () => {
    const { session, titles } = setup({}, Promise.reject(new Error("no shell")));
    await session.titled;
    expect(titles).toEqual(["Veloran (1.3.0)"]);
    await expect(session.appVersion).resolves.toBe("1.3.0");
  });
});

describe("MainWindowSession language and theme", () => {
  it("the Language menu stores the language before announcing it, and the page follows at once", () => {
    const { session, log, appearance } = setup();
    log.length = 0;
    session.settings.setLanguagePreference("fr");
    expect(log).toEqual(["write veloran-language fr", 'emit language-changed "fr"']);
    expect(appearance.getSnapshot().language).toBe("fr");
  });

  it("saving a new theme as default stores everything before the events go out", () => {
    const { session, log, appearance } = setup();
    log.length = 0;
    session.settings.openSettings("general");
    session.settings.updateDrafts({ theme: "light", language: "fr" });
    session.settings.applySettings(true);
    const firstEvent = log.findIndex((entry) => entry.startsWith("emit"));
    expect(log.slice(firstEvent)).toEqual([
      'emit language-changed "fr"',
      'emit theme-changed "light"',
    ]);
    expect(log.slice(0, firstEvent)).toContain("write veloran-theme light");
    expect(appearance.getSnapshot()).toMatchObject({ language: "fr", theme: "light" });
  });

  it("the page follows an announcement even when it did not come from its own settings", async () => {
    const { bus, flush, appearance } = setup();
    await bus.emit("language-changed", "fr");
    await flush();
    expect(appearance.getSnapshot().language).toBe("fr");
  });
});

describe("MainWindowSession and the other windows", () => {
  it("opens new windows with the applied language and theme", async () => {
    const { session, windows } = setup({ "veloran-theme": "light" });
    session.settings.setLanguagePreference("fr");
    await session.windows.openAnalysisTable();
    expect(windows.get("analysis-table")?.url).toBe(
      "index.html?analysisTable=1&lang=fr&theme=light",
    );
  });

  it("learns the table's state from its events and gets leave at once without a table", async () => {
    const { session, bus, flush } = setup();
    await bus.emit("analysis-table-window-state", { open: true });
    await flush();
    expect(session.otherWindows.getSnapshot().analysisTableOpen).toBe(true);
    await expect(session.requestAnalysisTableClose()).resolves.toBe(true);
  });
});
