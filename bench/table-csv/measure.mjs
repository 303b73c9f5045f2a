// Import, save, scrolling and typing in the analysis table at 100,000 rows, with Python's csv
// module on the same file as the anchor for import and save, and plain rows written straight into
// the page as the anchor for scrolling and keystroke times, beside the floor of a scroll step: the
// new rows' text changed in kept elements. Runs alternate so machine load hits both sides.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { FakePortal, fileUri } from "../../tests/e2e/fake-portal.mjs";
import { pressKeys } from "../../tests/e2e/webdriver.mjs";
import { machineLine, median, outDir, quantile, run, startApp } from "../webview/page.mjs";

const runs = Number(process.env.TABLE_RUNS ?? 5);
const [binary] = process.argv.slice(2);
const folder = path.join(outDir, "table");
mkdirSync(folder, { recursive: true });
const file = path.join(folder, "season-100k.csv");
const ROWS = 100_000;

if (!existsSync(file)) {
  const lines = ["file;species;confidence;comment;site;night"];
  for (let i = 0; i < ROWS; i += 1) {
    const comment = i % 10 === 0 ? `"checked; call ""${i % 97}"" faint"` : `low noise ${i % 13}`;
    lines.push(
      `BAT_2024_${String(i).padStart(6, "0")}.wav;Pipistrellus pipistrellus;0.${(i * 7919) % 1000};${comment};Étang ${i % 11};2024-06-${String(1 + (i % 28)).padStart(2, "0")}`,
    );
  }
  writeFileSync(file, lines.join("\r\n"));
}

// Python's csv module reading and writing the same file, timed inside Python.
const PYTHON_ANCHOR = `
import csv, io, sys, time, os
path, out = sys.argv[1], sys.argv[2]
t = time.perf_counter()
with open(path, newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f, delimiter=";"))
read_ms = (time.perf_counter() - t) * 1000
t = time.perf_counter()
with open(out, "w", newline="", encoding="utf-8") as f:
    csv.writer(f, delimiter=";", lineterminator="\\r\\n").writerows(rows)
write_ms = (time.perf_counter() - t) * 1000
print(read_ms, write_ms, len(rows))
`;

function pythonRun() {
  const [readMs, writeMs, rows] = execFileSync(
    "/usr/bin/python3",
    ["-c", PYTHON_ANCHOR, file, path.join(folder, "python-out.csv")],
    { encoding: "utf8" },
  )
    .trim()
    .split(" ")
    .map(Number);
  if (rows !== ROWS + 1) throw new Error(`Python read ${rows} rows`);
  return { readMs, writeMs };
}

// Import pressed to the first frame drawn with the first row in the grid.
const IMPORT = `
  const table = window.__veloranAutomation.table;
  if (!table.getSnapshot().pendingImport) throw new Error("no pending import");
  const started = performance.now();
  await table.confirmImport();
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  while (!document.querySelector('[role="rowheader"]') || table.getSnapshot().doc.rows.length !== args[0]) await frame();
  await frame();
  return performance.now() - started;`;

const SAVE = `
  const table = window.__veloranAutomation.table;
  table.typeInCell({ row: 0, column: 3 }, "saved " + performance.now());
  const started = performance.now();
  if (!(await table.save(false))) throw new Error("the save failed");
  return performance.now() - started;`;

// A two-column sort (species, then confidence) and then a filter change, each from the header
// menu's call to the grid redrawn; the anchor sorts the same rows, copied into plain arrays,
// with one Intl.Collator on the same two columns in the same engine.
const SORT_AND_FILTER = `
  const table = window.__veloranAutomation.table;
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const drawn = async () => { await frame(); void document.querySelector('[role="grid"]').offsetHeight; };
  const sorts = [], filters = [], anchors = [];
  for (let i = 0; i < 3; i += 1) {
    table.clearColumnSort(1); table.clearColumnSort(2); table.showAllModalities(4); table.hideAllColumnValues(4);
    await drawn();
    // A new cell text makes the cached ranks stale, as after an edit.
    table.typeInCell({ row: 5, column: 1 }, "Myotis " + i); table.typeInCell({ row: 5, column: 2 }, "0." + i);
    let started = performance.now();
    table.sortColumn(1, "asc"); table.sortColumn(2, "asc");
    await drawn();
    sorts.push(performance.now() - started);
    started = performance.now();
    table.setColumnFilter(4, "Étang 3", false);
    await drawn();
    filters.push(performance.now() - started);
    const plain = table.getSnapshot().doc.rows.map((row) => [row[1], row[2]]);
    started = performance.now();
    const collator = new Intl.Collator("fr", { numeric: true, sensitivity: "base" });
    plain.sort((a, b) => collator.compare(a[0], b[0]) || collator.compare(a[1], b[1]));
    anchors.push(performance.now() - started);
  }
  return { sorts, filters, anchors };`;

// Work per scroll step of 600 px: from the scroll to the page's rows replaced and laid out.
// Animation frames are not paced under a virtual display, so the work itself is timed.
const SCROLL = `
  const scroller = document.querySelector('[role="grid"]').parentElement;
  const grid = scroller.firstElementChild;
  const times = [];
  for (let i = 0; i < 60; i += 1) {
    const replaced = new Promise((resolve) => {
      const observer = new MutationObserver(() => { observer.disconnect(); resolve(); });
      observer.observe(grid, { childList: true, subtree: true, characterData: true });
    });
    const started = performance.now();
    scroller.scrollTop = (i + 1) * 600;
    scroller.dispatchEvent(new Event("scroll"));
    await replaced;
    void scroller.offsetHeight;
    times.push(performance.now() - started);
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  return { times, rowsInPage: document.querySelectorAll('[role="rowheader"]').length };`;

// Page code making the anchors' rows: a flex row of cells 160 px wide.
const PLAIN_ROW = `
  const plainRow = (columns, text) => {
    const row = document.createElement("div");
    row.style.display = "flex";
    for (let c = 0; c < columns; c += 1) {
      const cell = document.createElement("div");
      cell.style.width = "160px";
      cell.textContent = text(c);
      row.appendChild(cell);
    }
    return row;
  };`;

// The anchor: the same number of plain rows and cells written straight into the page and laid
// out, as a grid creating its rows fresh must at least do.
const PLAIN_ROWS = `${PLAIN_ROW}
  const [rows, columns] = args;
  const host = document.createElement("div");
  document.body.appendChild(host);
  const times = [];
  for (let i = 0; i < 60; i += 1) {
    const started = performance.now();
    host.replaceChildren();
    for (let r = 0; r < rows; r += 1) {
      host.appendChild(plainRow(columns, (c) => "BAT_2024_" + (i * rows + r) + "_" + c));
    }
    void host.offsetHeight;
    times.push(performance.now() - started);
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  host.remove();
  return times;`;

// The floor: the least DOM work that shows the rows a 600 px step brings into view, with the
// row and cell elements kept and only the text of those rows' cells changed in place, laid out.
const TEXT_IN_PLACE = `${PLAIN_ROW}
  const [rows, columns, changedRows] = args;
  const host = document.createElement("div");
  document.body.appendChild(host);
  for (let r = 0; r < rows; r += 1) {
    host.appendChild(plainRow(columns, (c) => "BAT_2024_" + r + "_" + c));
  }
  const cells = [...host.children].flatMap((row) => [...row.children]);
  void host.offsetHeight;
  const times = [];
  for (let i = 0; i < 60; i += 1) {
    const started = performance.now();
    const firstRow = (i * changedRows) % rows;
    for (let r = 0; r < changedRows; r += 1) {
      const row = (firstRow + r) % rows;
      for (let c = 0; c < columns; c += 1) {
        cells[row * columns + c].firstChild.data = "BAT_2024_" + ((i + 1) * rows + r) + "_" + c;
      }
    }
    void host.offsetHeight;
    times.push(performance.now() - started);
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  host.remove();
  return times;`;

// Keydown to the edited cell's text changing in the page, for keys typed through WebDriver, and
// its two parts: the engine's delivery (the key's time stamp to the page's first listener, which
// no page code can shorten) and the page's own work (that listener to the cell changed).
const WATCH_KEYS = `
  window.__keyLatency = { total: [], delivery: [], page: [] };
  let pressed = null;
  window.addEventListener("keydown", (event) => { pressed = { stamp: event.timeStamp, heard: performance.now() }; }, true);
  new MutationObserver(() => {
    if (pressed === null) return;
    const now = performance.now();
    window.__keyLatency.total.push(now - pressed.stamp);
    window.__keyLatency.delivery.push(pressed.heard - pressed.stamp);
    window.__keyLatency.page.push(now - pressed.heard);
    pressed = null;
  }).observe(document.querySelector('[role="grid"]'), { subtree: true, attributes: true, childList: true, characterData: true });
  // A cell in the middle of the rows on screen, its editor open, as a user typing into it has.
  const headers = [...document.querySelectorAll('[role="grid"] [role="rowheader"]')];
  const row = Number(headers[Math.floor(headers.length / 2)].textContent) - 1;
  window.__veloranAutomation.table.beginEdit({ row, column: 3 });`;

console.log(`Analysis table, ${ROWS.toLocaleString("en")} rows × 6 columns; ${machineLine()}`);
const portal = await FakePortal.start(folder);
const app = await startApp(binary);
const session = app.session;
try {
  await run(session, "await window.__veloranAutomation.session.windows.openAnalysisTable();");
  await session.switchToLabel("analysis-table");
  // A working directory is known, as when a reviewer has the season's folder open: the import
  // ends with a recording search instead of the directory prompt.
  await run(session, "localStorage.setItem('veloran-current-directory', args[0]);", folder);
  // An unfocused window's timers and tasks are throttled; a user works in the focused one.
  await run(session, "await window.__veloran.shell('setFocus', { label: null });");
  const imports = [];
  const saves = [];
  const pythonReads = [];
  const pythonWrites = [];
  for (let i = 0; i < runs; i += 1) {
    const python = pythonRun();
    pythonReads.push(python.readMs);
    pythonWrites.push(python.writeMs);
    portal.answer({ uris: [fileUri(file)] });
    // Each run ends with a save, so the table is clean and Open asks nothing.
    await run(session, "window.__veloranAutomation.table.open();");
    await session.waitFor(
      () => run(session, "return !!window.__veloranAutomation.table.getSnapshot().pendingImport;"),
      { what: "the import dialog" },
    );
    imports.push(await run(session, IMPORT, ROWS));
    saves.push(await run(session, SAVE));
  }
  const sorting = await run(session, SORT_AND_FILTER);
  const scrolling = await run(session, SCROLL);
  const plain = await run(session, PLAIN_ROWS, scrolling.rowsInPage, 7);
  const inPlace = await run(session, TEXT_IN_PLACE, scrolling.rowsInPage, 7, Math.ceil(600 / 28));
  await run(session, WATCH_KEYS);
  for (let i = 0; i < 40; i += 1) await pressKeys(session, "abcdefghij"[i % 10]);
  const keys = await run(session, "return window.__keyLatency;");

  const importMs = median(imports);
  const saveMs = median(saves);
  const readMs = median(pythonReads);
  const writeMs = median(pythonWrites);
  const scroll95 = quantile(scrolling.times, 0.95);
  const plain95 = quantile(plain, 0.95);
  const inPlace95 = quantile(inPlace, 0.95);
  const key95 = quantile(keys.total, 0.95);
  console.log(`file: ${file}`);
  console.log(
    `import (Import pressed to grid drawn): median ${importMs.toFixed(0)} ms; Python csv.reader ${readMs.toFixed(0)} ms; ratio ${(importMs / readMs).toFixed(2)} (goal ≤ 2)`,
  );
  console.log(
    `save (writeCsv, bridge, encode, write): median ${saveMs.toFixed(0)} ms; Python csv.writer ${writeMs.toFixed(0)} ms; ratio ${(saveMs / writeMs).toFixed(2)} (goal ≤ 2)`,
  );
  const sortMs = median(sorting.sorts);
  const filterMs = median(sorting.filters);
  const collatorMs = median(sorting.anchors);
  console.log(
    `two-column sort to grid drawn: median ${sortMs.toFixed(0)} ms; filter change to grid drawn: median ${filterMs.toFixed(0)} ms; Intl.Collator sort of plain arrays ${collatorMs.toFixed(0)} ms; ratios ${(sortMs / collatorMs).toFixed(2)} and ${(filterMs / collatorMs).toFixed(2)} (goal ≤ 1.5)`,
  );
  console.log(
    `scrolling 600 px a step: p95 ${scroll95.toFixed(1)} ms (goal ≤ 16 ms); plain rows written directly p95 ${plain95.toFixed(1)} ms; ratio ${(scroll95 / plain95).toFixed(2)}; ${scrolling.rowsInPage} rows in the page`,
  );
  console.log(
    `floor, the new rows' text changed in kept elements: p95 ${inPlace95.toFixed(1)} ms; scrolling's ratio to it ${(scroll95 / inPlace95).toFixed(2)}`,
  );
  console.log(
    `typing in a cell (${keys.total.length} keys): p95 keydown to cell ${key95.toFixed(1)} ms (goal ≤ 16 ms); ratio to the plain rows ${(key95 / plain95).toFixed(2)}; ` +
      `of which the engine's delivery to the page p50 ${median(keys.delivery).toFixed(1)} ms, p95 ${quantile(keys.delivery, 0.95).toFixed(1)} ms, ` +
      `and the page's own work p50 ${median(keys.page).toFixed(1)} ms, p95 ${quantile(keys.page, 0.95).toFixed(1)} ms`,
  );
} finally {
  await app.quit();
  await portal.stop();
}
