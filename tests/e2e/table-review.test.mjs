// Reviewing a classifier's table end to end: a season folder opened in the main window, a CSV
// naming most of its recordings imported in the table window, sorted by two columns and
// filtered from the header menus, and its rows' recordings opened in the main window by their
// buttons and by the review keys, through the main window's unsaved-changes guard.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { inPage, launch } from "./app.mjs";
import { FakePortal, fileUri } from "./fake-portal.mjs";
import { noiseRecording } from "./wav-fixtures.mjs";
import { click, KEYS, pressKeys } from "./webdriver.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-review-"));
const season = path.join(folder, "season");
const lateSeason = path.join(folder, "late");
const ARROW_DOWN = "\uE015";

const named = (name) =>
  `//*[self::button or @role='menuitem' or @role='checkbox'][@aria-label=${JSON.stringify(name)} or normalize-space(.)=${JSON.stringify(name)}]`;
// A header's menu button, named after its column and, once sorted, its sort.
const columnButton = (column) =>
  `//button[@aria-haspopup='menu'][starts-with(@aria-label, ${JSON.stringify(`Sort and filter ${column}`)})]`;
const checkbox = (label) =>
  `//*[@role='menuitemcheckbox'][normalize-space(.)=${JSON.stringify(label)}]`;
const KEY = { arrowUp: "\uE013", arrowDown: "\uE015", home: "\uE011", end: "\uE010", space: " " };

// Where the keyboard is: the focused element's role, name and tick, and whether a menu is open.
function focusView(driver) {
  return driver.execute(`
    const e = document.activeElement;
    return {
      role: e.getAttribute('role'),
      name: e.getAttribute('aria-label') ?? e.textContent.trim(),
      checked: e.getAttribute('aria-checked'),
      menu: document.querySelector('[role="menu"]') !== null,
      rows: document.querySelectorAll('[role="grid"] [role="rowheader"]').length,
    };`);
}

// 30 recordings; the table names rec_01 … rec_25 (some in capitals, some with spaces around)
// and five that do not exist. Species alternate so that sorting on them regroups the rows.
function makeSeason() {
  mkdirSync(season);
  mkdirSync(lateSeason);
  const sample = noiseRecording(path.join(folder, "sample.wav"), {
    rate: 48000,
    seconds: 0.05,
  });
  for (let i = 1; i <= 30; i += 1) {
    copyFileSync(sample, path.join(season, `rec_${String(i).padStart(2, "0")}.wav`));
  }
  for (const i of [4, 6]) copyFileSync(sample, path.join(lateSeason, `rec_0${i}.wav`));
  const lines = ["file;species;confidence"];
  for (let i = 1; i <= 25; i += 1) {
    const name = `rec_${String(i).padStart(2, "0")}.wav`;
    const written = i % 5 === 0 ? name.toUpperCase() : i % 3 === 0 ? `  ${name} ` : name;
    lines.push(`${written};${i % 2 === 0 ? "Noctule" : "Pipistrelle"};0.${30 - i}`);
  }
  for (let i = 1; i <= 5; i += 1) lines.push(`absent_${i}.wav;Noctule;0.5`);
  const csv = path.join(folder, "season.csv");
  writeFileSync(csv, lines.join("\n"));
  return csv;
}

// The table window as a screen reader meets it.
function tableView(driver) {
  return driver.execute(`
    const grid = document.querySelector('[role="grid"]');
    const rows = grid ? [...grid.querySelectorAll('[role="row"]')].filter((r) => r.querySelector('[role="rowheader"]')) : [];
    const badge = document.querySelector('[aria-describedby="table-badge-tip"]');
    return {
      dialogs: [...document.querySelectorAll('[role="dialog"] h2')].map((h) => h.textContent),
      rows: rows.map((r) => [...r.querySelectorAll('[role="gridcell"]')].map((c) => c.textContent.trim())),
      current: rows.findIndex((r) => r.getAttribute('aria-current') === 'true'),
      openButtons: [...document.querySelectorAll('button[aria-label^="Open "]')].map((b) => b.getAttribute('aria-label')),
      tip: badge ? document.getElementById('table-badge-tip').textContent : null,
      searching: [...document.querySelectorAll('[role="status"]')].some((s) => s.textContent === 'Searching audio files...'),
      columnButtons: [...document.querySelectorAll('button[aria-haspopup="menu"]')].map((b) => b.getAttribute('aria-label')),
    };`);
}

// The main window's metadata strip and open document.
function mainView(driver) {
  return driver.execute(`
    const strip = document.querySelector('.metadata-strip');
    const doc = window.__veloranAutomation.frame.document.store.getSnapshot();
    return {
      strip: strip ? strip.textContent : '',
      open: doc.activeFile ? doc.activeFile.path : null,
      dialogs: [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')].map((d) => d.textContent),
    };`);
}

describe("reviewing a table's recordings", () => {
  let portal;
  let app;
  let driver;
  let csv;

  const inTable = async () => driver.switchToLabel("analysis-table");
  const inMain = async () => driver.switchToLabel("main");
  const waitTable = (accept, what) =>
    driver.waitUntil(() => tableView(driver), accept, {
      what,
      timeoutMs: 20000,
    });
  const waitMain = (accept, what) =>
    driver.waitUntil(() => mainView(driver), accept, {
      what,
      timeoutMs: 20000,
    });

  before(async () => {
    csv = makeSeason();
    portal = await FakePortal.start(folder);
    app = await launch();
    driver = app.session;
  });

  after(async () => {
    await app?.quit();
    await portal?.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  test("an imported table is matched against the main window's directory", async () => {
    portal.answer({ uris: [fileUri(season)] });
    await click(driver, named("Open directory"));
    await driver.waitUntil(
      () => inPage(driver, "return localStorage.getItem('veloran-current-directory');"),
      (answer) => answer.value === season,
      { what: "the working directory" },
    );
    await inPage(driver, "await window.__veloranAutomation.session.windows.openAnalysisTable();");
    await inTable();
    await waitTable((view) => view.rows.length === 1, "the empty table");
    assert.equal((await tableView(driver)).tip, "No table or directory is open");

    portal.answer({ uris: [fileUri(csv)] });
    await click(driver, named("Open CSV file"));
    await waitTable((view) => view.dialogs.includes("CSV import"), "the import dialog");
    await click(driver, named("Import"));
    const view = await waitTable(
      (v) => v.dialogs.length === 0 && !v.searching && v.openButtons.length > 0,
      "the matched rows",
    );
    assert.equal(view.tip, "At least one file was not identified in the directory");
    assert.equal(view.openButtons.length, 25);
    assert.ok(view.openButtons.includes("Open rec_05.wav"), "a name in capitals still matches");
    assert.ok(view.openButtons.includes("Open rec_03.wav"), "a name with spaces still matches");
  });

  test("sorts by two columns and filters a column from the header menus", async () => {
    await click(driver, columnButton("species"));
    await click(driver, named("Sort Z-A"));
    await click(driver, columnButton("confidence"));
    await click(driver, named("Sort A-Z"));
    let view = await waitTable(
      (v) => v.columnButtons[2]?.endsWith("sorted A-Z, priority 2"),
      "the second sort",
    );
    assert.equal(view.columnButtons[1], "Sort and filter species, sorted Z-A, priority 1");
    // Pipistrelle first (Z-A), lowest confidence first within it: rec_25 (0.5), rec_23 (0.7) …
    assert.deepEqual(
      view.rows.slice(0, 3).map((row) => [row[0], row[1], row[2]]),
      [
        ["REC_25.WAV", "Pipistrelle", "0.5"],
        ["rec_23.wav", "Pipistrelle", "0.7"],
        ["rec_21.wav", "Pipistrelle", "0.9"],
      ],
    );

    await click(driver, columnButton("species"));
    await click(driver, checkbox("Pipistrelle"));
    await pressKeys(driver, KEYS.escape);
    view = await waitTable((v) => v.rows.every((row) => row[1] === "Noctule"), "the filtered rows");
    assert.equal(view.rows.length, 17);
    assert.deepEqual(view.rows[0].slice(1), ["Noctule", "0.5"]);
  });

  test("the header menu works from the keyboard and gives the focus back to its header", async () => {
    const waitFocus = (accept, what) =>
      driver.waitUntil(() => focusView(driver), accept, { what, timeoutMs: 20000 });
    await driver.execute(
      `document.querySelector('button[aria-haspopup="menu"][aria-label^="Sort and filter species"]').focus();`,
    );
    await pressKeys(driver, KEYS.enter);
    await waitFocus(
      (f) => f.menu && f.role === "menuitem" && f.name === "Sort A-Z",
      "the first item",
    );
    await pressKeys(driver, KEY.end);
    await waitFocus(
      (f) => f.role === "menuitemcheckbox" && f.name === "Pipistrelle" && f.checked === "false",
      "the last value, unticked",
    );
    await pressKeys(driver, KEY.space);
    await waitFocus(
      (f) => f.checked === "true" && f.rows === 30,
      "the value ticked, every row shown",
    );
    await pressKeys(driver, KEY.home + KEY.arrowUp);
    await waitFocus((f) => f.name === "Pipistrelle", "Up from the first item wrapping to the last");
    await pressKeys(driver, KEY.arrowUp);
    await waitFocus((f) => f.name === "Noctule", "the value above");
    await pressKeys(driver, KEY.arrowDown + KEYS.enter);
    await waitFocus((f) => f.checked === "false" && f.rows === 17, "the value unticked again");
    await pressKeys(driver, KEYS.escape);
    const back = await waitFocus((f) => !f.menu, "the menu closed");
    assert.match(back.name, /^Sort and filter species/);
  });

  test("a row's button and the review keys open its recording in the main window", async () => {
    // The filtered, sorted display starts with absent_1 … absent_5 (confidence 0.5) and rec_24.
    await click(driver, named("Open rec_24.wav"));
    await inMain();
    let main = await waitMain(
      (m) => m.open === path.join(season, "rec_24.wav") && m.strip.includes("rec_24.wav"),
      "rec_24 in the main window",
    );
    assert.match(main.strip, /Table row 6 of 17/);

    await inTable();
    await waitTable((v) => v.current === 5, "the reviewed row marked");
    await pressKeys(driver, ARROW_DOWN, [KEYS.control]);
    await inMain();
    main = await waitMain(
      (m) => m.open === path.join(season, "rec_22.wav") && m.strip.includes("rec_22.wav"),
      "the next matched row's recording",
    );
    assert.match(main.strip, /Table row 7 of 17/);
  });

  test("with unsaved changes in the main window its prompt comes first", async () => {
    await inMain();
    await inPage(
      driver,
      `const { editing } = window.__veloranAutomation;
       editing.selectEntireSequence();
       await editing.silenceSelection();`,
    );
    await waitMain((m) => /rec_22\.wav \*/.test(m.strip), "the silenced, modified recording");
    await inTable();
    await pressKeys(driver, ARROW_DOWN, [KEYS.control]);
    await inMain();
    const main = await waitMain(
      (m) => m.dialogs.some((d) => d.includes("Unsaved changes")),
      "the unsaved-changes prompt",
    );
    assert.equal(main.open, path.join(season, "rec_22.wav"));
    await click(driver, named("No"));
    await waitMain(
      (m) => m.open === path.join(season, "rec_20.wav") && /Table row 8 of 17/.test(m.strip),
      "the next recording after No",
    );
  });

  test("opening another directory in the main window searches again", async () => {
    await inMain();
    portal.answer({ uris: [fileUri(lateSeason)] });
    await inPage(driver, "await window.__veloranAutomation.frame.chooseFolder();");
    await inTable();
    const view = await waitTable((v) => v.openButtons.length === 2, "the new matches");
    assert.deepEqual([...view.openButtons].sort(), ["Open rec_04.wav", "Open rec_06.wav"]);
  });
});
