// The command surfaces end to end in the real executable: with no file the File items that need
// one are disabled, the File menu's "Open..." opens a recording chosen in the open dialog (the
// fake portal answers it), a stereo recording disables heterodyne in the menu and on the toolbar,
// the French interface localises key names in hints and in the shortcut window, and the window's
// close button goes through the prompts. Controls are found by role and accessible name.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { inPage, launch, openInMainWindow } from "./app.mjs";
import { FakePortal, fileUri } from "./fake-portal.mjs";
import { noiseRecording, waveFacts } from "./wav-fixtures.mjs";
import { click, KEYS, pressKeys } from "./webdriver.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-menus-"));

const menuTitle = (name) =>
  `//*[@role='menubar']/*/*[@role='menuitem' and normalize-space()='${name}']`;
const menuItem = (menu, name) =>
  `//*[@role='menu' and @aria-label='${menu}']/*/*[@role='menuitem' and @aria-label='${name}']`;

const ARROWS = { left: "\uE012", up: "\uE013", right: "\uE014", down: "\uE015" };

const toolbarButton = (name) =>
  `//*[@role='toolbar' and @aria-label='Analysis tools']/button[@aria-label="${name}"]`;
const dialogButton = (dialog, name) =>
  `//*[(@role='dialog' or @role='alertdialog') and .//h2[normalize-space()="${dialog}"]]//button[normalize-space()='${name}']`;

// The titles of the dialogs shown.
function dialogs(driver) {
  return driver.execute(
    "return Array.from(document.querySelectorAll('[role=dialog] h2, [role=alertdialog] h2'), (h) => h.textContent);",
  );
}

// Whether the toolbar button of that accessible name is enabled; null when it is not there.
function toolbarEnabled(driver, name) {
  return driver.execute(
    `const button = document.querySelector('[role=toolbar] button[aria-label="' + arguments[0] + '"]');
     return button ? !button.disabled : null;`,
    name,
  );
}

// Each named item of the open menu with its shown hint.
function itemHints(driver, menu, names) {
  return driver.execute(
    `const menu = document.querySelector('[role=menu][aria-label="' + arguments[0] + '"]');
     return arguments[1].map((name) => {
       const item = menu && menu.querySelector('[aria-label="' + name + '"]');
       return [name, item ? item.querySelector('.menu-hint').textContent : null];
     });`,
    menu,
    names,
  );
}

// Whether each named item of the open menu is enabled; null for an item that is not there.
function itemsEnabled(driver, menu, names) {
  return driver.execute(
    `const menu = document.querySelector('[role=menu][aria-label="' + arguments[0] + '"]');
     return arguments[1].map((name) => {
       const item = menu && menu.querySelector('[role=menuitem][aria-label="' + name + '"]');
       return [name, item ? !item.disabled : null];
     });`,
    menu,
    names,
  );
}

function openMenus(driver) {
  return driver.execute(
    "return Array.from(document.querySelectorAll('[role=menubar] [role=menu]'), (m) => m.getAttribute('aria-label'));",
  );
}

after(() => rmSync(folder, { recursive: true, force: true }));

describe("the menu bar", () => {
  let portal;
  let app;
  let driver;
  before(async () => {
    portal = await FakePortal.start(folder);
    app = await launch();
    driver = app.session;
  });
  after(async () => {
    await app?.quit();
    await portal?.stop();
  });

  test("with no file the commands that need one are disabled", async () => {
    await click(driver, menuTitle("File"));
    assert.deepEqual(
      await itemsEnabled(driver, "File", [
        "New file",
        "Open...",
        "Open directory...",
        "Close sequence",
        "Save",
        "Save as...",
        "Save canvas",
        "Print canvas",
        "File properties",
      ]),
      [
        ["New file", true],
        ["Open...", true],
        ["Open directory...", true],
        ["Close sequence", false],
        ["Save", false],
        ["Save as...", false],
        ["Save canvas", false],
        ["Print canvas", false],
        ["File properties", false],
      ],
    );
    // The same label closes the menu again, and Escape closes it as well.
    await click(driver, menuTitle("File"));
    assert.deepEqual(await openMenus(driver), []);
    await click(driver, menuTitle("Edit"));
    await pressKeys(driver, [KEYS.escape]);
    await driver.waitUntil(
      () => openMenus(driver),
      (menus) => menus.length === 0,
      { what: "Escape to close the menu" },
    );
  });

  test("File > Open... opens the recording chosen in the dialog", async () => {
    const file = path.join(folder, "menu noise.wav");
    noiseRecording(file, { rate: 192000, seconds: 0.5 });
    const { frames } = waveFacts(file);
    portal.answer({ uris: [fileUri(file)] });
    const callsBefore = portal.calls().length;

    await click(driver, menuTitle("File"));
    await click(driver, menuItem("File", "Open..."));

    const opened = await driver.waitUntil(
      () =>
        driver.execute(
          `const doc = window.__veloranAutomation.frame.document.store.getSnapshot();
           return { path: doc.activeFile && doc.activeFile.path, frames: doc.channels[0] ? doc.channels[0].length : 0 };`,
        ),
      (state) => state.path === file && state.frames === frames,
      { timeoutMs: 30000, what: "the chosen recording to open" },
    );
    assert.deepEqual(opened, { path: file, frames });
    assert.deepEqual(
      portal
        .calls()
        .slice(callsBefore)
        .map((call) => call.method),
      ["OpenFile"],
    );
    // The menu closed once the command ran, and the file's commands are now offered.
    assert.deepEqual(await openMenus(driver), []);
    await click(driver, menuTitle("File"));
    assert.deepEqual(await itemsEnabled(driver, "File", ["Save as...", "File properties"]), [
      ["Save as...", true],
      ["File properties", true],
    ]);
    await click(driver, menuTitle("File"));
    assert.equal(await toolbarEnabled(driver, "Enable or disable heterodyne"), true);
  });

  test("a stereo recording disables Heterodyne in the Sounds menu and on the toolbar", async () => {
    const file = path.join(folder, "menu stereo.wav");
    noiseRecording(file, { rate: 192000, seconds: 0.5, channels: 2 });
    await openInMainWindow(driver, file);
    await driver.waitUntil(
      () => toolbarEnabled(driver, "Enable or disable heterodyne"),
      (enabled) => enabled === false,
      { what: "the heterodyne button to be disabled" },
    );
    await click(driver, menuTitle("Sounds"));
    assert.deepEqual(await itemsEnabled(driver, "Sounds", ["Play sequence", "Heterodyne"]), [
      ["Play sequence", true],
      ["Heterodyne", false],
    ]);
    assert.equal(await toolbarEnabled(driver, "Play"), true);
    await click(driver, menuTitle("Sounds"));
  });
});

describe("the French interface", () => {
  let app;
  let driver;
  before(async () => {
    app = await launch();
    driver = app.session;
    // By keyboard: ArrowUp reaches "Language", the last item; ArrowRight opens its submenu on
    // "French"; Enter chooses it.
    await click(driver, menuTitle("Settings"));
    await pressKeys(driver, [ARROWS.up]);
    await pressKeys(driver, [ARROWS.right]);
    await driver.waitUntil(
      () => openMenus(driver),
      (menus) => menus.includes("Language"),
      { what: "the Language submenu" },
    );
    await pressKeys(driver, [KEYS.enter]);
    await driver.waitFor(() => driver.execute("return document.documentElement.lang === 'fr';"), {
      what: "the French interface",
    });
  });
  after(() => app?.quit());

  test("menu hints write the key names in French", async () => {
    const hintsOf = async (menu, names) => {
      await click(driver, menuTitle(menu));
      const hints = await itemHints(driver, menu, names);
      await click(driver, menuTitle(menu));
      return hints;
    };
    assert.deepEqual(await hintsOf("Fichier", ["Fermer la séquence", "Enregistrer"]), [
      ["Fermer la séquence", "Échap"],
      ["Enregistrer", "Ctrl+S"],
    ]);
    assert.deepEqual(await hintsOf("Édition", ["Supprimer"]), [["Supprimer", "Suppr"]]);
    assert.deepEqual(await hintsOf("Sons", ["Lire la séquence"]), [["Lire la séquence", "Espace"]]);
    assert.deepEqual(await hintsOf("Graphiques", ["Afficher les canaux droit et gauche"]), [
      ["Afficher les canaux droit et gauche", "Ctrl+Maj+F"],
    ]);
  });

  test("the shortcut window lists the keys in French, and Escape closes it", async () => {
    await click(driver, menuTitle("À propos"));
    await click(driver, menuItem("À propos", "Raccourcis clavier"));
    await driver.waitUntil(
      () => dialogs(driver),
      (titles) => titles.includes("Raccourcis clavier"),
      { what: "the shortcut window" },
    );
    const keys = await driver.execute(
      "return Array.from(document.querySelectorAll('[role=dialog] kbd'), (k) => k.textContent);",
    );
    for (const key of ["Échap", "Suppr", "Espace", "Ctrl + Maj + T"]) {
      assert.ok(keys.includes(key), `${key} in ${JSON.stringify(keys)}`);
    }
    await pressKeys(driver, [KEYS.escape]);
    await driver.waitUntil(
      () => dialogs(driver),
      (titles) => titles.length === 0,
      { what: "the shortcut window to close" },
    );
  });
});

describe("closing the main window", () => {
  let portal;
  let app;
  let driver;
  before(async () => {
    portal = await FakePortal.start(folder);
    app = await launch();
    driver = app.session;
  });
  after(async () => {
    await app?.quit();
    await portal?.stop();
  });

  test("File > Quit asks for confirmation, and Cancel keeps the window", async () => {
    await click(driver, menuTitle("File"));
    await click(driver, menuItem("File", "Quit"));
    await driver.waitUntil(
      () => dialogs(driver),
      (titles) => titles.includes("Close Veloran"),
      { what: "the quit confirmation" },
    );
    assert.deepEqual(await openMenus(driver), []);
    await click(driver, dialogButton("Close Veloran", "Cancel"));
    await driver.waitUntil(
      () => dialogs(driver),
      (titles) => titles.length === 0,
      { what: "the confirmation to go" },
    );
    assert.equal(app.ended(), false);
  });

  test("the close button on a dirty document: Yes with the save dialog cancelled keeps it, No ends", async () => {
    await click(driver, toolbarButton("New file"));
    await driver.waitFor(
      () =>
        driver.execute(
          "return window.__veloranAutomation.frame.document.store.getSnapshot().isDirty;",
        ),
      { what: "a new blank file" },
    );
    await inPage(driver, "await veloran.shell('close', { label: 'main' });");
    await driver.waitUntil(
      () => dialogs(driver),
      (titles) => titles.includes("Unsaved changes"),
      { what: "the unsaved-changes prompt" },
    );

    portal.answer({ cancel: true });
    const callsBefore = portal.calls().length;
    await click(driver, dialogButton("Unsaved changes", "Yes"));
    await driver.waitFor(() => portal.calls().length > callsBefore, { what: "the save dialog" });
    assert.equal(portal.calls().at(-1).method, "SaveFile");
    // The cancelled save leaves the prompt up, its buttons usable again, and the window open.
    await driver.waitUntil(
      () =>
        driver.execute(
          `const yes = Array.from(document.querySelectorAll('[role=alertdialog] button')).find((b) => b.textContent === 'Yes');
           return yes ? !yes.disabled : null;`,
        ),
      (enabled) => enabled === true,
      { what: "the prompt to wait for an answer again" },
    );
    assert.deepEqual(await dialogs(driver), ["Unsaved changes"]);
    assert.equal(app.ended(), false);

    await click(driver, dialogButton("Unsaved changes", "No"));
    await driver.waitFor(() => app.ended(), { what: "the application to end" });
  });
});
