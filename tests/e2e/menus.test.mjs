// The menu bar end to end in the real executable: with no file the File items that need one are
// disabled, and the File menu's "Open..." opens a recording chosen in the open dialog (the fake
// portal answers it). Items are found by role and accessible name.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { launch } from "./app.mjs";
import { FakePortal, fileUri } from "./fake-portal.mjs";
import { noiseRecording, waveFacts } from "./wav-fixtures.mjs";
import { click } from "./webdriver.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-menus-"));

const menuTitle = (name) =>
  `//*[@role='menubar' and @aria-label='Main menu']/*/*[@role='menuitem' and normalize-space()='${name}']`;
const menuItem = (menu, name) =>
  `//*[@role='menu' and @aria-label='${menu}']/*/*[@role='menuitem' and @aria-label='${name}']`;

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
    rmSync(folder, { recursive: true, force: true });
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
    // The same label closes the menu again.
    await click(driver, menuTitle("File"));
    assert.deepEqual(await openMenus(driver), []);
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
  });
});
