// The analysis table's recording search at 100,000 rows over a tree of 100,000 recordings in
// 1,000 folders, in the real executable: the table's whole matching path (texts gathered, the
// core's lookup, the file-name column and status, the grid redrawn with its open buttons)
// against the core's lookup command alone, called from the same page with the same texts.
// Runs alternate so that the machine's load hits both sides.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { FakePortal, fileUri } from "../../tests/e2e/fake-portal.mjs";
import { nightTree } from "../webview/night-tree.mjs";
import { machineLine, median, outDir, run, startApp } from "../webview/page.mjs";

const runs = Number(process.env.LOOKUP_RUNS ?? 5);
const [binary] = process.argv.slice(2);
const folder = path.join(outDir, "lookup");
mkdirSync(folder, { recursive: true });
const recordingName = (site, detector, i) =>
  `rec_${site}_${String(detector).padStart(3, "0")}_${String(i).padStart(3, "0")}.wav`;
const tree = nightTree(path.join(folder, "season"), recordingName);

// Every recording once, the last folders first so that the walk meets its last match at its end;
// one name in ten in capitals or with spaces around it, as a classifier's export has them.
const csv = path.join(folder, "season.csv");
const lines = ["file;species;confidence"];
for (let site = 9; site >= 0; site -= 1) {
  for (let detector = 99; detector >= 0; detector -= 1) {
    for (let i = 0; i < 100; i += 1) {
      const name = recordingName(site, detector, i);
      const written = i % 10 === 3 ? name.toUpperCase() : i % 10 === 7 ? ` ${name}  ` : name;
      lines.push(`${written};${i % 2 === 0 ? "Noctule" : "Pipistrelle"};0.${(i * 37) % 100}`);
    }
  }
}
writeFileSync(csv, lines.join("\n"));
const ROWS = lines.length - 1;

// The table's own search, from its call to the grid drawn with the open buttons.
const TABLE_SEARCH = `
  const table = window.__veloranAutomation.table;
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const started = performance.now();
  await table.scanPotentialFiles();
  await frame();
  void document.querySelector('[role="grid"]').offsetHeight;
  const elapsed = performance.now() - started;
  const { status, fileMatches } = table.matcher.getSnapshot();
  if (status !== "complete" || fileMatches.size !== args[0]) throw new Error(status + " " + fileMatches.size);
  if (!document.querySelector('button[aria-label^="Open rec_"]')) throw new Error("no open button drawn");
  return elapsed;`;

// The same lookup called straight from the page: distinct trimmed texts, gathered untimed.
const COMMAND_ALONE = `
  const rows = window.__veloranAutomation.table.getSnapshot().doc.rows;
  const texts = [...new Set(rows.flatMap((row) => row.map((cell) => cell.trim())).filter((t) => t !== ""))];
  const started = performance.now();
  const matches = await window.__veloran.invoke("scan_wav_matches_in_directory", { directory: args[0], fileNames: texts });
  const elapsed = performance.now() - started;
  if (matches.length !== args[1]) throw new Error("matched " + matches.length);
  return elapsed;`;

console.log(
  `Recording lookup, ${ROWS.toLocaleString("en")} table rows over 100,000 recordings in 1,000 folders; ${machineLine()}`,
);
const portal = await FakePortal.start(folder);
const app = await startApp(binary);
const session = app.session;
try {
  await run(session, "await window.__veloranAutomation.session.windows.openAnalysisTable();");
  await session.switchToLabel("analysis-table");
  // An unfocused window's timers and tasks are throttled; a user works in the focused one.
  await run(session, "await window.__veloran.shell('setFocus', { label: null });");
  await run(session, "localStorage.setItem('veloran-current-directory', args[0]);", tree);
  portal.answer({ uris: [fileUri(csv)] });
  await run(session, "window.__veloranAutomation.table.open();");
  await session.waitFor(
    () => run(session, "return !!window.__veloranAutomation.table.getSnapshot().pendingImport;"),
    { what: "the import dialog" },
  );
  await run(session, "await window.__veloranAutomation.table.confirmImport();");
  // The import's own search, which also warms the file system's cache for both sides.
  await session.waitFor(
    () =>
      run(
        session,
        "const m = window.__veloranAutomation.table.matcher.getSnapshot(); return !m.loading && m.status === 'complete';",
      ),
    { what: "the import's search", timeoutMs: 120000 },
  );
  const table = [];
  const command = [];
  for (let i = 0; i < runs; i += 1) {
    command.push(await run(session, COMMAND_ALONE, tree, ROWS));
    table.push(await run(session, TABLE_SEARCH, ROWS));
  }
  const tableMs = median(table);
  const commandMs = median(command);
  console.log(
    `table search to grid drawn: median ${tableMs.toFixed(0)} ms; lookup command alone median ${commandMs.toFixed(0)} ms; ` +
      `ratio ${(tableMs / commandMs).toFixed(2)} (goal ≤ 1.2)`,
  );
} finally {
  await app.quit();
  await portal.stop();
}
