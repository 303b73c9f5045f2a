// The window set end to end: the main window opening the other windows, their pages following
// its language and theme, the state events, the close handshake with the analysis table, and
// saved defaults across a restart. The pages' controllers are reached through the handles a
// WebDriver-controlled page exposes as window.__veloranAutomation.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { inPage, launch } from "./app.mjs";

// Runs `body` in the main window with `session` bound to its MainWindowSession.
async function inMain(driver, body, ...args) {
  await driver.switchToLabel("main");
  const answer = await inPage(
    driver,
    `const session = window.__veloranAutomation.session; ${body}`,
    ...args,
  );
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

async function labels(driver) {
  return inMain(driver, "return await veloran.shell('listWindows');");
}

// Waits, without switching windows, until a window has gone from the shell and from the
// driver's handles: switching to the handle of a window being destroyed ends the session.
async function waitUntilClosed(driver, label, remaining) {
  await driver.waitFor(
    async () => {
      const answer = await inPage(driver, "return await veloran.shell('listWindows');");
      return !answer.value.includes(label);
    },
    { what: `${label} to close` },
  );
  await driver.waitFor(async () => (await driver.windowHandles()).length === remaining, {
    what: `${remaining} window handles`,
  });
}

// What a window's page shows: its root view's heading, its language and whether it is dark.
async function pageState(driver, label) {
  await driver.switchToLabel(label);
  return driver.execute(
    `const heading = document.querySelector("[data-view] h1");
     return { text: heading ? heading.textContent : null, lang: document.documentElement.lang,
              dark: document.documentElement.classList.contains("dark-theme") };`,
  );
}

function waitForPage(driver, label, expected) {
  return driver.waitUntil(
    () => pageState(driver, label),
    (state) => Object.entries(expected).every(([key, value]) => state[key] === value),
    { what: `${label} to show ${JSON.stringify(expected)}` },
  );
}

async function windowTitle(driver, label) {
  return inMain(
    driver,
    "return (await veloran.shell('windowInfo', { label: args[0] })).title;",
    label,
  );
}

async function waitForMainFlag(driver, flag, value) {
  await driver.waitFor(
    async () =>
      (await inMain(driver, "return session.otherWindows.getSnapshot()[args[0]];", flag)) === value,
    { what: `${flag} to be ${value}` },
  );
}

// The power spectrum opens from the main window only with a document; its page is created here
// with the address the main window would give it.
async function createPowerSpectrumWindow(driver, language, theme) {
  await inMain(
    driver,
    `await veloran.shell('createWindow', {
       label: 'power-spectrum', url: 'index.html?powerSpectrum=1&fftSize=512&lang=' + args[0] + '&theme=' + args[1],
       title: 'Veloran - Power Spectrum', width: 860, height: 560, minWidth: 680, minHeight: 420,
       parent: 'main', focus: true });`,
    language,
    theme,
  );
}

describe("windows opened from the main window", () => {
  let app;
  let driver;
  before(async () => {
    app = await launch();
    driver = app.session;
  });
  after(() => app.quit());

  test("the main window starts in English with the default look and its version in the title", async () => {
    await waitForPage(driver, "main", { text: "Ready for analysis", lang: "en" });
    assert.equal(await windowTitle(driver, "main"), "Veloran (1.3.0)");
  });

  test("opening the analysis table twice leaves one window, which announces itself open", async () => {
    await inMain(
      driver,
      "await Promise.all([session.windows.openAnalysisTable(), session.windows.openAnalysisTable()]);",
    );
    await inMain(driver, "await session.windows.openAnalysisTable();");
    assert.deepEqual(await labels(driver), ["main", "analysis-table"]);
    const info = await inMain(
      driver,
      "return await veloran.shell('windowInfo', { label: 'analysis-table' });",
    );
    assert.deepEqual(
      {
        title: info.title,
        width: info.width,
        height: info.height,
        minWidth: info.minWidth,
        minHeight: info.minHeight,
      },
      {
        title: "Veloran - Analysis table",
        width: 1120,
        height: 720,
        minWidth: 760,
        minHeight: 520,
      },
    );
    await waitForPage(driver, "analysis-table", { text: "Analysis table", lang: "en" });
    await waitForMainFlag(driver, "analysisTableOpen", true);
  });

  test("switching the main window to French and dark turns the open windows' texts, not their titles", async () => {
    await createPowerSpectrumWindow(driver, "en", "light");
    await waitForPage(driver, "power-spectrum", {
      text: "POWER SPECTRUM",
      lang: "en",
      dark: false,
    });
    await waitForMainFlag(driver, "powerSpectrumOpen", true);

    await inMain(
      driver,
      `session.settings.setLanguagePreference("fr");
       session.settings.openSettings("general");
       session.settings.updateDrafts({ theme: "dark" });
       session.settings.applySettings(false);`,
    );
    await waitForPage(driver, "main", { text: "Prêt pour l'analyse", lang: "fr", dark: true });
    await waitForPage(driver, "analysis-table", {
      text: "Tableau d'analyse",
      lang: "fr",
      dark: true,
    });
    await waitForPage(driver, "power-spectrum", {
      text: "DENSITÉ SPECTRALE",
      lang: "fr",
      dark: true,
    });
    assert.equal(await windowTitle(driver, "analysis-table"), "Veloran - Analysis table");
    assert.equal(await windowTitle(driver, "power-spectrum"), "Veloran - Power Spectrum");
    // The Language menu stores at once; a theme only applied to the session is not stored.
    assert.deepEqual(
      await inMain(
        driver,
        "return [localStorage.getItem('veloran-language'), localStorage.getItem('veloran-theme')];",
      ),
      ["fr", null],
    );
  });

  test("values outside their lists are ignored by every page", async () => {
    const pages = ["main", "analysis-table", "power-spectrum"];
    for (const label of pages) {
      await driver.switchToLabel(label);
      await driver.execute(
        "window.__markers = 0; window.__veloran.listen('e2e-marker', () => window.__markers++);",
      );
    }
    // The marker is delivered after the bad values, so a page that has it has handled them.
    await inMain(
      driver,
      "await veloran.emit('language-changed', 'de'); await veloran.emit('theme-changed', 'blue'); await veloran.emit('e2e-marker', 1);",
    );
    for (const label of pages) {
      await driver.switchToLabel(label);
      await driver.waitFor(() => driver.execute("return window.__markers === 1;"), {
        what: `the marker in ${label}`,
      });
      const state = await pageState(driver, label);
      assert.deepEqual({ lang: state.lang, dark: state.dark }, { lang: "fr", dark: true }, label);
    }
  });

  test("the power spectrum toggle closes the window the ordinary way, and the page reports it", async () => {
    await inMain(driver, "await session.windows.togglePowerSpectrum();");
    await waitUntilClosed(driver, "power-spectrum", 2);
    await waitForMainFlag(driver, "powerSpectrumOpen", false);
  });

  test("a clean analysis table accepts the close handshake and closes itself", async () => {
    const accepted = await inMain(driver, "return await session.requestAnalysisTableClose();");
    assert.equal(accepted, true);
    await waitUntilClosed(driver, "analysis-table", 1);
    await waitForMainFlag(driver, "analysisTableOpen", false);
    assert.equal(await inMain(driver, "return await session.requestAnalysisTableClose();"), true);
  });

  test("a table opened later starts in the main window's language and theme", async () => {
    await inMain(driver, "await session.windows.openAnalysisTable();");
    await waitForPage(driver, "analysis-table", {
      text: "Tableau d'analyse",
      lang: "fr",
      dark: true,
    });
    assert.equal(
      await driver.execute("return location.search;"),
      "?analysisTable=1&lang=fr&theme=dark",
    );
    assert.equal(await windowTitle(driver, "analysis-table"), "Veloran - Tableau d'analyse");
  });

  test("a table with unsaved changes refuses through its prompt; a new request is answered anew", async () => {
    await driver.switchToLabel("analysis-table");
    await driver.execute(
      `window.__prompts = [];
       window.__dirty = true;
       window.__veloranAutomation.closeResponder.setGuard({
         hasUnsavedChanges: () => window.__dirty,
         showUnsavedChangesPrompt: () => window.__prompts.push("show"),
         hideUnsavedChangesPrompt: () => window.__prompts.push("hide"),
         hideQuitPrompt: () => window.__prompts.push("hide quit"),
       });`,
    );
    const ask = () =>
      inMain(
        driver,
        `window.__closeAnswer = undefined;
         session.requestAnalysisTableClose().then((accepted) => (window.__closeAnswer = accepted));`,
      );
    const pendingRequest = async () => {
      await driver.switchToLabel("analysis-table");
      return driver.waitFor(
        () => driver.execute("return window.__veloranAutomation.closeResponder.pendingRequestId;"),
        {
          what: "a pending close request",
        },
      );
    };

    await ask();
    const firstId = await pendingRequest();
    assert.deepEqual(await driver.execute("return window.__prompts;"), ["hide quit", "show"]);
    await driver.execute("window.__veloranAutomation.closeResponder.answer(false);");
    await driver.switchToLabel("main");
    assert.equal(
      await driver.waitFor(() =>
        driver.execute("return window.__closeAnswer === false ? 'refused' : null;"),
      ),
      "refused",
    );
    assert.deepEqual(await labels(driver), ["main", "analysis-table"]);

    await ask();
    const secondId = await pendingRequest();
    assert.notEqual(secondId, firstId);
    await driver.execute("window.__veloranAutomation.closeResponder.answer(true);");
    // The table destroys its own window, the one the driver is on: wait before switching.
    await driver.waitFor(async () => (await driver.windowHandles()).length === 1, {
      what: "the table to close",
    });
    await driver.switchToLabel("main");
    assert.equal(
      await driver.waitFor(() =>
        driver.execute("return window.__closeAnswer === true ? 'accepted' : null;"),
      ),
      "accepted",
    );
    assert.deepEqual(await labels(driver), ["main"]);
    await waitForMainFlag(driver, "analysisTableOpen", false);
  });

  test("a window opened later reads the stored dyslexic flag and loads the typeface; the main window keeps its own", async () => {
    await inMain(
      driver,
      "localStorage.setItem('veloran-dyslexic-mode', 'true'); await session.windows.openAnalysisTable();",
    );
    await waitForPage(driver, "analysis-table", { text: "Tableau d'analyse" });
    const table = await inPage(
      driver,
      `const faces = await Promise.all(["400", "700"].map((weight) => document.fonts.load(weight + " 16px OpenDyslexic")));
       return { dyslexic: document.documentElement.classList.contains("dyslexic-mode"),
                family: getComputedStyle(document.querySelector("h1")).fontFamily,
                loaded: faces.map((list) => list.filter((face) => face.status === "loaded").length) };`,
    );
    assert.equal(table.value.dyslexic, true);
    assert.match(
      table.value.family,
      /^"?OpenDyslexic"?, "Comic Sans MS", "Trebuchet MS", sans-serif$/,
    );
    assert.deepEqual(table.value.loaded, [1, 1]);
    assert.equal(
      await inMain(driver, "return document.documentElement.classList.contains('dyslexic-mode');"),
      false,
    );
  });
});

describe("defaults saved in the main window", () => {
  test("are in force after a restart, for the main window and the windows it opens", async () => {
    const first = await launch();
    try {
      await inMain(
        first.session,
        `session.settings.openSettings("general");
         session.settings.updateDrafts({ language: "fr", theme: "dark" });
         session.settings.applySettings(true);`,
      );
    } finally {
      await first.quit();
    }
    const second = await launch({ dataHome: first.dataHome });
    try {
      const driver = second.session;
      await waitForPage(driver, "main", { text: "Prêt pour l'analyse", lang: "fr", dark: true });
      await inMain(driver, "await session.windows.openAnalysisTable();");
      await waitForPage(driver, "analysis-table", {
        text: "Tableau d'analyse",
        lang: "fr",
        dark: true,
      });
    } finally {
      await second.quit();
    }
  });
});
