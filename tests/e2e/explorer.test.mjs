// The explorer panel end to end in the real executable: a night of 2,000 recordings in nested
// folders chosen through the folder dialog (the fake portal answers it) while a file is open,
// searched, opened by a click, walked with N and B and with the arrow keys and Enter, and closed.
// Controls are found by their role and accessible name.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, describe, test } from "node:test";
import { launch } from "./app.mjs";
import { FakePortal } from "./fake-portal.mjs";
import { click, KEYS, pressKeys, WEB_ELEMENT } from "./webdriver.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-explorer-"));
const night = path.join(folder, "night");
const SITES = ["site-a", "site-b", "site-c", "site-d", "site-e"];
const DETECTORS = ["det-1", "det-2", "det-3", "det-4"];
const FILES_PER_DETECTOR = 100;

// A short 16-bit mono recording at 384 kHz; `seed` makes each file's samples its own.
function writeWav(file, seed) {
  const frames = 3840;
  const bytes = Buffer.alloc(44 + frames * 2);
  bytes.write("RIFF", 0);
  bytes.writeUInt32LE(36 + frames * 2, 4);
  bytes.write("WAVEfmt ", 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(1, 22);
  bytes.writeUInt32LE(384000, 24);
  bytes.writeUInt32LE(384000 * 2, 28);
  bytes.writeUInt16LE(2, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write("data", 36);
  bytes.writeUInt32LE(frames * 2, 40);
  for (let i = 0; i < frames; i += 1)
    bytes.writeInt16LE(((i * 37 + seed * 101) % 2000) - 1000, 44 + i * 2);
  writeFileSync(file, bytes);
}

// site-x/det-n/pass_000.wav …; one file of each detector folder has a species in its name.
function makeNight() {
  let seed = 0;
  for (const site of SITES) {
    for (const detector of DETECTORS) {
      const dir = path.join(night, site, detector);
      mkdirSync(dir, { recursive: true });
      for (let i = 0; i < FILES_PER_DETECTOR; i += 1) {
        const name =
          i === 17 ? `Noctule_${site}_${detector}.wav` : `pass_${String(i).padStart(3, "0")}.wav`;
        writeWav(path.join(dir, name), (seed += 1));
      }
    }
  }
  // Something that is not a recording is left out of the tree.
  writeFileSync(path.join(night, "site-a", "notes.txt"), "wind from the west\n");
}

async function find(driver, xpath) {
  const element = await driver.request("POST", "/element", { using: "xpath", value: xpath });
  return element[WEB_ELEMENT];
}

async function type(driver, xpath, text) {
  await driver.request("POST", `/element/${await find(driver, xpath)}/value`, { text });
}

const ARROW_DOWN = "\uE015";
const button = (name) => `//button[@aria-label='${name}' or normalize-space()='${name}']`;
const SEARCH = "//input[@aria-label='Filter directory files']";
const TREE = "//*[@role='tree']";
// A file row's accessible name is its visible text; a directory row's is its label.
const row = (name) =>
  `//*[@role='treeitem'][@aria-label='${name}' or (not(@aria-label) and normalize-space()='${name}')]`;

// The tree as a screen reader finds it, and the strip's file name.
function panelState(driver) {
  return driver.execute(
    `const tree = document.querySelector('[role="tree"]');
     const items = Array.from(document.querySelectorAll('[role="treeitem"]'));
     const name = (item) => item.getAttribute('aria-label') ?? item.textContent.trim();
     const current = document.querySelector('[role="treeitem"][aria-current="true"]');
     const inView = (item) => {
       if (!item || !tree) return false;
       const a = item.getBoundingClientRect(), b = tree.getBoundingClientRect();
       return a.top >= b.top - 0.5 && a.bottom <= b.bottom + 0.5;
     };
     const doc = window.__veloranAutomation.frame.document.store.getSnapshot();
     const search = document.querySelector('input[aria-label="Filter directory files"]');
     return {
       rows: items.map((item) => item.getAttribute('aria-level') + ' ' + name(item)),
       rowCount: items.length,
       current: current ? name(current) : null,
       currentInView: inView(current),
       search: search ? search.value : null,
       text: document.querySelector('aside') ? document.querySelector('aside').innerText : '',
       openPath: doc.activeFile ? doc.activeFile.path : null,
       loading: window.__veloranAutomation.frame.getSnapshot().loading,
       strip: document.querySelector('.metadata-file')?.textContent ?? null,
     };`,
  );
}

function waitForPanel(driver, accept, what) {
  return driver.waitUntil(() => panelState(driver), accept, { timeoutMs: 30000, what });
}

const opened = (file) => (state) =>
  state.openPath === file && !state.loading && state.strip === path.basename(file);

describe("the explorer panel", () => {
  let portal;
  let app;
  let driver;
  before(async () => {
    makeNight();
    writeWav(path.join(folder, "elsewhere.wav"), 9999);
    portal = await FakePortal.start(folder);
    app = await launch();
    driver = app.session;
  });
  after(async () => {
    await app?.quit();
    await portal?.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  test("opens a night's folder beside the open file and keeps that file", async () => {
    const elsewhere = path.join(folder, "elsewhere.wav");
    portal.answer({ uris: [pathToFileURL(elsewhere).href] });
    await click(driver, button("Open file"));
    await waitForPanel(driver, opened(elsewhere), "the first file to open");

    // The panel starts collapsed: only its expand button is there.
    assert.equal((await panelState(driver)).rowCount, 0);
    await click(driver, button("Show explorer"));
    assert.match((await panelState(driver)).text, /No directory selected/);
    portal.answer({ uris: [pathToFileURL(night).href] });
    await click(driver, button("Open directory"));
    const state = await waitForPanel(driver, (s) => s.rowCount > 0, "the tree's rows");
    assert.deepEqual(state.rows.slice(0, 4), [
      "1 night, 5",
      "2 site-a, 4",
      "3 det-1, 100",
      "4 Noctule_site-a_det-1.wav",
    ]);
    // Only the rows in view and a few beyond them are in the page.
    assert.ok(state.rowCount <= 60, `${state.rowCount} rows in the page`);
    assert.equal(state.openPath, elsewhere);
    assert.equal(state.strip, "elsewhere.wav");
  });

  test("keeps the matching files and their folders while a search is typed", async () => {
    await type(driver, SEARCH, "noctule_site-c");
    const expected = [
      "1 night, 1",
      "2 site-c, 4",
      "3 det-1, 1",
      "4 Noctule_site-c_det-1.wav",
      "3 det-2, 1",
      "4 Noctule_site-c_det-2.wav",
      "3 det-3, 1",
      "4 Noctule_site-c_det-3.wav",
      "3 det-4, 1",
      "4 Noctule_site-c_det-4.wav",
    ];
    await waitForPanel(
      driver,
      (s) => s.search === "noctule_site-c" && JSON.stringify(s.rows) === JSON.stringify(expected),
      "the search's rows",
    );

    await type(driver, SEARCH, "zz");
    const none = await waitForPanel(
      driver,
      (s) => s.rowCount === 0 && s.search.endsWith("zz"),
      "nothing to match",
    );
    assert.match(none.text, /No WAV file matches this search\./);
    await type(driver, SEARCH, KEYS.escape);
    await waitForPanel(
      driver,
      (s) => s.search === "" && s.rowCount > 10,
      "Escape to empty the search",
    );
    // Upper case finds the same names.
    await type(driver, SEARCH, "NOCTULE_SITE-C_DET-2");
    await waitForPanel(driver, (s) => s.rows.length === 4, "the upper-case search's rows");
  });

  test("opens a clicked file, and N and B walk the folder's files with its row in view", async () => {
    const target = path.join(night, "site-c", "det-2", "Noctule_site-c_det-2.wav");
    await click(driver, row("Noctule_site-c_det-2.wav"));
    let state = await waitForPanel(driver, opened(target), "the clicked file to open");
    assert.equal(state.current, "Noctule_site-c_det-2.wav");

    await type(driver, SEARCH, KEYS.escape);
    await waitForPanel(
      driver,
      (s) => s.search === "" && s.rowCount > 10 && s.currentInView,
      "the whole tree with the open row shown",
    );
    // In the folder's order: Noctule_…, pass_000, …; then back.
    await type(driver, TREE, "n");
    await waitForPanel(
      driver,
      opened(path.join(night, "site-c", "det-2", "pass_000.wav")),
      "N to reach pass_000.wav",
    );
    await pressKeys(driver, "n");
    const second = path.join(night, "site-c", "det-2", "pass_001.wav");
    state = await waitForPanel(driver, opened(second), "N twice to reach pass_001.wav");
    assert.equal(state.current, "pass_001.wav");
    assert.ok(state.currentInView);
    await pressKeys(driver, "b");
    await waitForPanel(
      driver,
      opened(path.join(night, "site-c", "det-2", "pass_000.wav")),
      "B to go back",
    );
  });

  test("arrow keys and Enter open the next file; the last file of a folder leads on", async () => {
    await type(driver, TREE, ARROW_DOWN + KEYS.enter);
    await waitForPanel(
      driver,
      opened(path.join(night, "site-c", "det-2", "pass_001.wav")),
      "Enter on the next row",
    );

    // From the last file of det-2, N goes on to det-3's first file, whose row scrolls into view.
    await driver.execute(
      `return window.__veloranAutomation.frame.document.openFile({ name: 'pass_099.wav', path: arguments[0], kind: 'file', children: [] });`,
      path.join(night, "site-c", "det-2", "pass_099.wav"),
    );
    await waitForPanel(
      driver,
      (s) => s.current === "pass_099.wav" && s.currentInView,
      "pass_099 shown",
    );
    await type(driver, TREE, "n");
    const state = await waitForPanel(
      driver,
      opened(path.join(night, "site-c", "det-3", "Noctule_site-c_det-3.wav")),
      "det-3's first file",
    );
    assert.ok(state.currentInView);
  });

  test("closing the directory empties the search and keeps the open file", async () => {
    await type(driver, SEARCH, "pass");
    await click(driver, button("Close current directory"));
    const state = await waitForPanel(driver, (s) => s.rowCount === 0, "the tree to close");
    assert.match(state.text, /Open a folder to display its audio hierarchy\./);
    assert.match(state.text, /No directory selected/);
    assert.equal(state.search, "");
    assert.equal(state.openPath, path.join(night, "site-c", "det-3", "Noctule_site-c_det-3.wav"));
  });
});
