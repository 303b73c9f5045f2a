import { describe, expect, it, vi } from "vitest";
import type { Language } from "../../i18n/translate";
import type { Theme } from "../../settings/settings-types";
import { fakeShell } from "./fake-window-shell";
import { OtherWindowsState } from "./other-windows-state";
import { focusWindowByLabel, WindowOperations } from "./window-operations";

function setup(options: { labels?: string[]; samples?: boolean } = {}) {
  const fake = fakeShell({ labels: options.labels });
  const main = { language: "fr" as Language, theme: "dark" as Theme, fftSize: 2048 };
  const otherWindows = new OtherWindowsState();
  const operations = new WindowOperations({
    shell: fake.shell,
    bus: fake.bus,
    otherWindows,
    values: {
      language: () => main.language,
      theme: () => main.theme,
      powerFftSize: () => main.fftSize,
    },
    powerSpectrum: {
      hasSamples: () => options.samples ?? true,
      settleInterval: () => fake.log.push("settle interval"),
      recompute: () => fake.log.push("recompute"),
    },
    closeMenu: () => fake.log.push("close menu"),
  });
  return { ...fake, main, otherWindows, operations };
}

describe("focusWindowByLabel", () => {
  it("answers false for a missing window and touches nothing", async () => {
    const { shell, log } = fakeShell();
    await expect(focusWindowByLabel(shell, "documentation")).resolves.toBe(false);
    expect(log).toEqual([]);
  });

  it("turns always-on-top off, then focuses", async () => {
    const { shell, log } = fakeShell({ labels: ["main", "documentation"] });
    await expect(focusWindowByLabel(shell, "documentation")).resolves.toBe(true);
    expect(log).toEqual(["alwaysOnTop documentation false", "focus documentation"]);
  });

  it("answers false when the window goes away before it is focused", async () => {
    const { shell } = fakeShell({ labels: ["main", "documentation"] });
    const vanishing = { ...shell, focus: () => Promise.reject(new Error("No window.")) };
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await expect(focusWindowByLabel(vanishing, "documentation")).resolves.toBe(false);
    expect(warn).toHaveBeenCalledOnce();
    warn.mockRestore();
  });
});

describe("openAnalysisTable", () => {
  it("creates the window in the main window's language and theme, then focuses it the second time", async () => {
    const { operations, log, windows, main } = setup();
    await operations.openAnalysisTable();
    expect(windows.get("analysis-table")?.url).toBe(
      "index.html?analysisTable=1&lang=fr&theme=dark",
    );
    expect(log).toEqual(["close menu", "create analysis-table"]);

    main.language = "en";
    main.theme = "light";
    await operations.openAnalysisTable();
    expect(log.slice(2)).toEqual([
      "close menu",
      "alwaysOnTop analysis-table false",
      "focus analysis-table",
      'emit language-changed "en"',
      'emit theme-changed "light"',
    ]);
    // the window keeps the address and title it was created with
    expect(windows.get("analysis-table")?.title).toBe("Veloran - Tableau d'analyse");
  });

  it("two calls at once create one window", async () => {
    const { operations, log, windows } = setup();
    await Promise.all([operations.openAnalysisTable(), operations.openAnalysisTable()]);
    expect(log.filter((entry) => entry.startsWith("create"))).toEqual(["create analysis-table"]);
    expect(log).toContain("focus analysis-table");
    expect(Array.from(windows.keys())).toEqual(["main", "analysis-table"]);
  });
});

describe("openDocumentation", () => {
  it("creates the manual of the main window's language; an open one is only re-sent the theme", async () => {
    const { operations, log, windows, main } = setup();
    await operations.openDocumentation();
    expect(windows.get("documentation")?.url).toBe("docs/fr/index.html?theme=dark");
    main.language = "en";
    await operations.openDocumentation();
    expect(log.slice(2)).toEqual([
      "close menu",
      "alwaysOnTop documentation false",
      "focus documentation",
      'emit theme-changed "dark"',
    ]);
  });
});

describe("openPowerSpectrum and togglePowerSpectrum", () => {
  it("do nothing while the document has no samples", async () => {
    const { operations, log, otherWindows } = setup({ samples: false });
    await operations.openPowerSpectrum();
    await operations.togglePowerSpectrum();
    expect(log).toEqual([]);
    expect(otherWindows.getSnapshot().powerSpectrumOpen).toBe(false);
  });

  it("create the window with the settings' FFT size and set the open flag", async () => {
    const { operations, log, windows, otherWindows } = setup();
    await operations.openPowerSpectrum();
    expect(log).toEqual(["settle interval", "create power-spectrum"]);
    expect(windows.get("power-spectrum")?.url).toBe(
      "index.html?powerSpectrum=1&fftSize=2048&lang=fr&theme=dark",
    );
    expect(otherWindows.getSnapshot().powerSpectrumOpen).toBe(true);
  });

  it("focus an open window, re-send language and theme, then recompute", async () => {
    const { operations, log, otherWindows } = setup({ labels: ["main", "power-spectrum"] });
    await operations.openPowerSpectrum();
    expect(log).toEqual([
      "settle interval",
      "alwaysOnTop power-spectrum false",
      "focus power-spectrum",
      'emit language-changed "fr"',
      'emit theme-changed "dark"',
      "recompute",
    ]);
    expect(otherWindows.getSnapshot().powerSpectrumOpen).toBe(true);
  });

  it("the toggle closes an open window the ordinary way and clears the flag", async () => {
    const { operations, log, otherWindows } = setup({ labels: ["main", "power-spectrum"] });
    otherWindows.setPowerSpectrumOpen(true);
    await operations.togglePowerSpectrum();
    expect(log).toEqual(["close power-spectrum"]);
    expect(otherWindows.getSnapshot().powerSpectrumOpen).toBe(false);
  });

  it("the toggle opens a missing window", async () => {
    const { operations, log } = setup();
    await operations.togglePowerSpectrum();
    expect(log).toEqual(["settle interval", "create power-spectrum"]);
  });
});

describe("bringMainWindowToFront", () => {
  it("focuses the main window", async () => {
    const { operations, log } = setup();
    await operations.bringMainWindowToFront();
    expect(log).toEqual(["alwaysOnTop main false", "focus main"]);
  });
});
