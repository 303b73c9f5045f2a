// The analysis table end to end in its real window: CSV files chosen in the open dialog (the fake
// portal answers it) imported through the import dialog, edited with real clicks and keys, and
// saved back, with the bytes on disk compared; a Windows-1252 file kept byte for byte; the
// unsaved-changes prompts of New and of closing; and a large table keeping few rows in the page.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { inPage, launch } from "./app.mjs";
import { FakePortal, fileUri } from "./fake-portal.mjs";
import { click, drag, KEYS, pressKeys, pressWithCtrl } from "./webdriver.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-table-"));

const button = (name) => `//button[normalize-space(.)=${JSON.stringify(name)}]`;
const cell = (text) => `//*[@role="gridcell"][normalize-space(.)=${JSON.stringify(text)}]`;

// What the table window shows: dialog titles, file name, status, header fields, the rows in the
// page (row number and cell texts) and whether the save button is enabled.
function tableView(driver) {
  return driver.execute(`
    const dialogs = [...document.querySelectorAll('[role="dialog"]')].map(
      (d) => document.getElementById(d.getAttribute('aria-labelledby')).textContent);
    const rows = [...document.querySelectorAll('[role="grid"] [role="row"]')]
      .filter((r) => r.querySelector('[role="rowheader"]'))
      .map((r) => [r.querySelector('[role="rowheader"]').textContent,
                   ...[...r.querySelectorAll('[role="gridcell"]')].map((c) => c.textContent)]);
    const headers = [...document.querySelectorAll('[role="columnheader"] input')].map((i) => i.value);
    const preview = [...document.querySelectorAll('table[aria-label] tr')].map(
      (tr) => [...tr.children].map((c) => c.textContent));
    const save = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Save changes');
    const toolbar = document.querySelector('[role="toolbar"]');
    return { dialogs, rows, headers, preview,
             busy: !!document.querySelector('[aria-busy="true"]'),
             previewLabel: document.querySelector('table[aria-label]')?.getAttribute('aria-label') ?? null,
             toolbar: toolbar ? toolbar.textContent : null,
             status: document.querySelector('[role="toolbar"] [role="status"]')?.textContent ?? null,
             saveEnabled: save ? !save.disabled : null };`);
}

function waitForView(driver, accept, what, { timeoutMs = 15000 } = {}) {
  return driver.waitUntil(() => tableView(driver), accept, { what, timeoutMs });
}

async function inMain(driver, body) {
  await driver.switchToLabel("main");
  const answer = await inPage(
    driver,
    `const session = window.__veloranAutomation.session; ${body}`,
  );
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

function csvFile(name, bytes) {
  const file = path.join(folder, name);
  writeFileSync(file, bytes);
  return file;
}

describe("the analysis table", () => {
  let portal;
  let app;
  let driver;

  // Chooses a file in the open dialog and waits for the import dialog.
  async function openInDialog(file) {
    portal.answer({ uris: [fileUri(file)] });
    await click(driver, button("Open CSV file"));
    return waitForView(driver, (view) => view.dialogs.includes("CSV import"), "the import dialog");
  }

  async function importFile(file, firstCell) {
    await openInDialog(file);
    await click(driver, button("Import"));
    await waitForView(
      driver,
      (view) => view.dialogs.length === 0 && !view.busy && view.rows[0]?.[1] === firstCell,
      `${path.basename(file)} in the grid`,
    );
  }

  async function selectOption(label, optionText) {
    await click(
      driver,
      `//label[contains(., ${JSON.stringify(label)})]/select/option[normalize-space(.)=${JSON.stringify(optionText)}]`,
    );
  }

  before(async () => {
    portal = await FakePortal.start(folder);
    app = await launch();
    driver = app.session;
    await inMain(driver, "await session.windows.openAnalysisTable();");
    await driver.switchToLabel("analysis-table");
    await waitForView(driver, (view) => view.rows.length === 1, "the empty table");
    // A working directory is known, so imports end with a recording search, not its prompt.
    await inPage(driver, "localStorage.setItem('veloran-current-directory', args[0]);", folder);
  });

  after(async () => {
    await app?.quit();
    await portal?.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  test("imports a semicolon file with a header, edits a cell and saves the same format back", async () => {
    const file = csvFile(
      "season.csv",
      'file;species;confidence\nA.wav;Pippip;0.91\nB.wav;"Nyc;lei";0.6\n',
    );
    const dialog = await openInDialog(file);
    assert.equal(dialog.previewLabel, "Preview of season.csv");
    assert.deepEqual(dialog.preview, [
      ["file", "species", "confidence"],
      ["A.wav", "Pippip", "0.91"],
      ["B.wav", "Nyc;lei", "0.6"],
    ]);
    await click(driver, button("Import"));
    let view = await waitForView(driver, (v) => v.rows[0]?.[2] === "Pippip", "the imported rows");
    assert.deepEqual(view.headers, ["file", "species", "confidence"]);
    assert.deepEqual(view.rows, [
      ["1", "A.wav", "Pippip", "0.91"],
      ["2", "B.wav", "Nyc;lei", "0.6"],
    ]);
    assert.equal(view.saveEnabled, false);

    // Typing on the selected cell replaces its text; Enter ends the edit.
    await click(driver, cell("Pippip"));
    await pressKeys(driver, "Myodau");
    await pressKeys(driver, KEYS.enter);
    view = await waitForView(
      driver,
      (v) => v.rows[0]?.[2] === "Myodau" && v.saveEnabled,
      "the edited cell",
    );
    assert.match(view.toolbar, /season\.csv \*/);

    await pressWithCtrl(driver, "s");
    await waitForView(driver, (v) => v.saveEnabled === false, "the save");
    assert.equal(
      readFileSync(file, "utf8"),
      'file;species;confidence\r\nA.wav;Myodau;0.91\r\nB.wav;"Nyc;lei";0.6',
    );
  });

  test("imports a comma file with apostrophes as delimiter and no header", async () => {
    const file = csvFile("quoted.csv", "'A, first.wav',Pippip\n'it''s.wav',Eptser\n");
    await openInDialog(file);
    await selectOption("Separator", "Comma");
    await selectOption("Text delimiter", "Apostrophe");
    await click(driver, "//label[contains(., 'First row as header')]/input");
    await click(driver, button("Import"));
    const view = await waitForView(
      driver,
      (v) => v.dialogs.length === 0 && v.rows[0]?.[1] === "A, first.wav",
      "the quoted rows",
    );
    assert.deepEqual(view.headers, ["Column 1", "Column 2"]);
    assert.deepEqual(view.rows, [
      ["1", "A, first.wav", "Pippip"],
      ["2", "it's.wav", "Eptser"],
    ]);
  });

  test("a Windows-1252 file is saved back byte for byte after an edit is undone", async () => {
    const bytes = Buffer.from(
      "esp\xe8ce;note\r\nS\xe9rotine;\x80 \x93ok\x94\r\nNoctule;\xe0 revoir",
      "latin1",
    );
    const file = csvFile("windows.csv", bytes);
    await importFile(file, "Sérotine");
    const view = await tableView(driver);
    assert.deepEqual(view.headers, ["espèce", "note"]);
    assert.equal(view.rows[0][2], "€ “ok”");

    await click(driver, cell("Noctule"));
    await pressKeys(driver, "x");
    await pressKeys(driver, KEYS.enter);
    await waitForView(driver, (v) => v.rows[1]?.[1] === "x", "the edit");
    await pressWithCtrl(driver, "z");
    await waitForView(
      driver,
      (v) => v.rows[1]?.[1] === "Noctule" && v.saveEnabled,
      "the undone edit",
    );
    await pressWithCtrl(driver, "s");
    await waitForView(driver, (v) => v.saveEnabled === false, "the save");
    assert.deepEqual(readFileSync(file), bytes);
  });

  test("New on a modified table asks first: Cancel keeps the changes, No discards them", async () => {
    await click(driver, cell("Noctule"));
    await pressKeys(driver, "y");
    await pressKeys(driver, KEYS.enter);
    await waitForView(driver, (v) => v.rows[1]?.[1] === "y", "the edit");

    await pressWithCtrl(driver, "n");
    await waitForView(
      driver,
      (v) => v.dialogs.includes("Unsaved changes"),
      "the unsaved-changes prompt",
    );
    await click(driver, button("Cancel"));
    await waitForView(
      driver,
      (v) => v.dialogs.length === 0 && v.rows[1]?.[1] === "y",
      "the kept table",
    );

    await click(driver, button("New file"));
    await waitForView(driver, (v) => v.dialogs.includes("Unsaved changes"), "the prompt again");
    await click(driver, button("No"));
    const view = await waitForView(
      driver,
      (v) => v.dialogs.length === 0 && v.rows.length === 1,
      "the new table",
    );
    assert.deepEqual(view.headers, ["Column 1"]);
    assert.equal(view.status, "New table.");
    assert.match(view.toolbar, /Veloran_table\.csv \*/);
  });

  test("a table of 100,000 rows keeps about forty rows in the page while scrolling", async () => {
    const lines = ["file;species;confidence;comment;site;night"];
    for (let i = 0; i < 100_000; i += 1)
      lines.push(`R${i}.wav;Pippip;0.${i % 100};ok;S${i % 7};2024-06-0${1 + (i % 9)}`);
    const file = csvFile("season-large.csv", lines.join("\n"));
    // The table is modified: the prompt comes first.
    portal.answer({ uris: [fileUri(file)] });
    await click(driver, button("Open CSV file"));
    await waitForView(driver, (v) => v.dialogs.includes("Unsaved changes"), "the prompt");
    await click(driver, button("No"));
    await waitForView(driver, (v) => v.dialogs.includes("CSV import"), "the import dialog");
    await click(driver, button("Import"));
    let view = await waitForView(driver, (v) => v.rows[0]?.[1] === "R0.wav", "the large table", {
      timeoutMs: 60000,
    });
    // The rows that fit the scrolled viewport, plus twelve above and below where there is room.
    const viewportHeight = await driver.execute(
      "return document.querySelector('[role=\"grid\"]').parentElement.clientHeight;",
    );
    const rowsInPage = Math.ceil(viewportHeight / 28) + 24;
    assert.ok(rowsInPage < 60, `a viewport of ${viewportHeight} px`);
    assert.equal(view.rows.length, rowsInPage);

    await driver.execute(
      "document.querySelector('[role=\"grid\"]').parentElement.scrollTop = 28 * 50000;",
    );
    view = await waitForView(
      driver,
      (v) => v.rows[0]?.[0] === String(50000 - 12 + 1),
      "the rows around row 50,001",
    );
    assert.equal(view.rows.length, rowsInPage);
    assert.ok(view.rows.some((row) => row[1] === "R50000.wav"));
    assert.equal(
      await driver.execute(
        "return document.querySelector('[role=\"grid\"]').getAttribute('aria-rowcount');",
      ),
      "100002",
    );
  });

  test("row numbers stay at the left edge when the grid scrolls sideways and still take presses", async () => {
    // A wide first column, so that the grid scrolls sideways past the rows' own headers.
    await driver.execute("window.__veloranAutomation.table.resizeColumn(0, 2500);");
    const numbers = await driver.execute(`
      const scroller = document.querySelector('[role="grid"]').parentElement;
      scroller.scrollLeft = 800;
      const left = scroller.getBoundingClientRect().left;
      const at = (number) => {
        const header = [...scroller.querySelectorAll('[role="rowheader"]')]
          .find((h) => h.textContent === number);
        return { x: left + 20, y: header.getBoundingClientRect().top + 14 };
      };
      return { scrollLeft: scroller.scrollLeft, first: at("50001"), third: at("50003"), sixth: at("50006") };`);
    assert.equal(numbers.scrollLeft, 800);
    const selectedRows = () =>
      driver.execute(`
        return [...document.querySelectorAll('[role="grid"] [role="row"][aria-selected="true"]')]
          .map((r) => r.querySelector('[role="rowheader"]').textContent);`);

    // Pressing a number picks its row, dragging over the next numbers extends the pick.
    await drag(driver, numbers.first, numbers.third);
    await driver.waitUntil(
      selectedRows,
      (rows) => rows.join() === "50001,50002,50003",
      "rows 50,001 to 50,003 picked",
    );
    // The secondary button on a number outside the pick picks that row alone and opens its menu.
    await drag(driver, numbers.sixth, numbers.sixth, 2);
    await driver.waitUntil(selectedRows, (rows) => rows.join() === "50006", "row 50,006 picked");
    await click(driver, button("Delete row"));
    const view = await waitForView(
      driver,
      (v) => v.rows.some((row) => row[0] === "50006" && row[1] === "R50006.wav"),
      "row 50,006 deleted",
    );
    assert.ok(!view.rows.some((row) => row[1] === "R50005.wav"));
  });

  test("keys typed on an active cell scrolled out of sight bring it back and all reach it", async () => {
    await click(driver, cell("R50010.wav"));
    await driver.execute("document.querySelector('[role=\"grid\"]').parentElement.scrollTop = 0;");
    await waitForView(driver, (v) => v.rows[0]?.[0] === "1", "the top of the table");
    await pressKeys(driver, "abc");
    await pressKeys(driver, KEYS.enter);
    const view = await waitForView(
      driver,
      (v) => v.rows.some((row) => row[1] === "abc"),
      "the typed text in the cell, in view",
    );
    assert.ok(!view.rows.some((row) => row[1] === "R50010.wav"));
  });

  test("closing the window with unsaved changes asks first", async () => {
    await click(driver, cell("R50000.wav"));
    await pressKeys(driver, "z");
    await pressKeys(driver, KEYS.enter);
    await waitForView(driver, (v) => v.saveEnabled, "the modified table");
    await inPage(driver, "await veloran.shell('close', { label: 'analysis-table' });");
    await waitForView(driver, (v) => v.dialogs.includes("Unsaved changes"), "the close prompt");
    await click(driver, button("Cancel"));
    await waitForView(driver, (v) => v.dialogs.length === 0, "the prompt to go");

    await inPage(driver, "await veloran.shell('close', { label: 'analysis-table' });");
    await waitForView(
      driver,
      (v) => v.dialogs.includes("Unsaved changes"),
      "the close prompt again",
    );
    await click(driver, button("No"));
    await driver.waitFor(async () => (await driver.windowHandles()).length === 1, {
      what: "the table to close",
    });
    await driver.switchToLabel("main");
    const labels = await inPage(driver, "return await veloran.shell('listWindows');");
    assert.deepEqual(labels.value, ["main"]);
  });
});
