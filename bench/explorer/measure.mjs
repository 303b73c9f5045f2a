// Measures the explorer panel in the real web view on a tree of 100,000 WAV names in 1,000
// folders (10 sites × 100 detector folders × 100 files), answered by the fake folder dialog:
//  - dialog answer to the first rows drawn, against the core's tree command alone (same run);
//  - one real keystroke in the search field to its rows drawn, 95th percentile, against the same
//    keys in a bare field of the same page (same run);
//  - the most row elements in the page while the whole list is scrolled.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { FakePortal } from "../../tests/e2e/fake-portal.mjs";
import { nightTree } from "../webview/night-tree.mjs";
import { machineLine, median, outDir, quantile, run, startApp } from "../webview/page.mjs";

const [binary] = process.argv.slice(2);
const WEB_ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const REPETITIONS = Number(process.env.EXPLORER_REPETITIONS ?? 3);
const tree = path.join(outDir, "explorer", "night");
const passName = (_site, _detector, i) => `pass_${String(i).padStart(3, "0")}.wav`;

// Resolves after the browser has painted the frame that follows the call.
const AFTER_PAINT = `const afterPaint = () => new Promise((resolve) => requestAnimationFrame(() => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resolve(performance.now());
  channel.port2.postMessage(0);
}));`;

const OPEN_ONCE = `${AFTER_PAINT}
const explorer = window.__veloranAutomation.explorer;
await explorer.closeDirectory();
await afterPaint();
const t0 = performance.now();
const rowsShown = new Promise((resolve) => {
  const observer = new MutationObserver(() => {
    if (document.querySelector('[role="treeitem"]')) { observer.disconnect(); resolve(); }
  });
  observer.observe(document.body, { childList: true, subtree: true });
});
explorer.openDirectory();
await rowsShown;
return (await afterPaint()) - t0;`;

const COMMAND_ONCE = `const t0 = performance.now();
const answer = await window.__veloran.invoke('select_audio_directory', {});
if (!answer || answer.kind !== 'directory') throw new Error('no tree answered');
return performance.now() - t0;`;

async function element(session, xpath) {
  const found = await session.request("POST", "/element", { using: "xpath", value: xpath });
  return found[WEB_ELEMENT];
}

nightTree(tree, passName);
console.log(`Explorer on 100,000 files in 1,000 folders; ${machineLine()}`);
const portalFolder = mkdtempSync(path.join(tmpdir(), "veloran-explorer-bench-"));
const portal = await FakePortal.start(portalFolder);
const app = await startApp(binary);
try {
  const answer = { uris: [pathToFileURL(tree).href] };
  portal.answer(...Array.from({ length: 2 * REPETITIONS + 2 }, () => answer));
  // One of each first, so that the file system's cache is warm for both.
  await run(app.session, COMMAND_ONCE);
  await run(app.session, OPEN_ONCE);
  const command = [];
  const shown = [];
  for (let i = 0; i < REPETITIONS; i += 1) {
    command.push(await run(app.session, COMMAND_ONCE));
    shown.push(await run(app.session, OPEN_ONCE));
  }
  const commandMs = median(command);
  const shownMs = median(shown);
  console.log(
    `open: dialog answer to first rows drawn median ${shownMs.toFixed(1)} ms; ` +
      `tree command alone median ${commandMs.toFixed(1)} ms; ratio ${(shownMs / commandMs).toFixed(2)} (goal ≤ 1.5)`,
  );

  // Real key presses; each is timed in the page from its keydown to the frame painted after it.
  // Each one is followed by the same key in a bare field of the same page, the anchor: what a
  // keystroke costs this page and this machine at that moment, whatever else runs on it.
  await run(
    app.session,
    `${AFTER_PAINT}
     window.__keyTimes = { search: [], bare: [] };
     const bare = document.createElement('input');
     bare.setAttribute('aria-label', 'Bare field');
     bare.style.cssText = 'position: fixed; right: 0; bottom: 0; width: 120px; z-index: 10';
     document.body.append(bare);
     const search = document.querySelector('input[aria-label="Filter directory files"]');
     for (const [input, times] of [[search, 'search'], [bare, 'bare']]) {
       input.addEventListener('keydown', () => {
         const start = performance.now();
         afterPaint().then((end) => window.__keyTimes[times].push(end - start));
       }, true);
     }`,
  );
  const search = await element(app.session, "//input[@aria-label='Filter directory files']");
  const bare = await element(app.session, "//input[@aria-label='Bare field']");
  const BACKSPACE = "\uE003";
  const keys = [..."pass_05", ...Array(7).fill(BACKSPACE), ..."042", ...Array(3).fill(BACKSPACE)];
  for (let round = 0; round < 3; round += 1) {
    for (const key of keys) {
      for (const field of [search, bare]) {
        await app.session.request("POST", `/element/${field}/value`, { text: key });
        await run(app.session, `${AFTER_PAINT} await afterPaint(); await afterPaint();`);
      }
    }
  }
  const keyTimes = await app.session.execute("return window.__keyTimes;");
  const [searchP95, bareP95] = [keyTimes.search, keyTimes.bare].map((times) =>
    quantile(times, 0.95),
  );
  console.log(
    `search: ${keyTimes.search.length} keystrokes to rows drawn p50 ${median(keyTimes.search).toFixed(1)} ms, ` +
      `p95 ${searchP95.toFixed(1)} ms, max ${Math.max(...keyTimes.search).toFixed(1)} ms (goal p95 ≤ 50 ms); ` +
      `the same keys in a bare field p50 ${median(keyTimes.bare).toFixed(1)} ms, p95 ${bareP95.toFixed(1)} ms; ` +
      `ratio of the p95s ${(searchP95 / bareP95).toFixed(2)}`,
  );
  // The first round types each query for the first time; the later rounds repeat queries whose
  // results the panel keeps, so the p95 above mostly comes from the first round.
  const [firstRound, laterRounds] = [
    keyTimes.search.slice(0, keys.length),
    keyTimes.search.slice(keys.length),
  ];
  console.log(
    `search, first round (new queries): p50 ${median(firstRound).toFixed(1)} ms, ` +
      `max ${Math.max(...firstRound).toFixed(1)} ms; later rounds (repeated queries): ` +
      `p50 ${median(laterRounds).toFixed(1)} ms, p95 ${quantile(laterRounds, 0.95).toFixed(1)} ms`,
  );

  // In slices of 10 frames, so that no single script outlasts the driver's time limit even when
  // the machine is so busy that a frame takes a second.
  const scrolled = { most: 0, frames: 0, rows: 0, height: 0 };
  await run(app.session, `document.querySelector('[role="tree"]').scrollTop = 0;`);
  for (let done = false; !done;) {
    const slice = await run(
      app.session,
      `${AFTER_PAINT}
       const list = document.querySelector('[role="tree"]');
       let most = 0;
       for (let frame = 0; frame < 10; frame += 1) {
         await afterPaint();
         most = Math.max(most, document.querySelectorAll('[role="treeitem"]').length);
         if (list.scrollTop + list.clientHeight >= list.scrollHeight - 1) {
           return { most, frames: frame + 1, done: true, rows: list.scrollHeight / 26, height: list.clientHeight };
         }
         list.scrollTop += 26 * 150;
       }
       return { most, frames: 10, done: false, rows: list.scrollHeight / 26, height: list.clientHeight };`,
    );
    done = slice.done;
    Object.assign(scrolled, {
      most: Math.max(scrolled.most, slice.most),
      frames: scrolled.frames + slice.frames,
      rows: slice.rows,
      height: slice.height,
    });
  }
  console.log(
    `scroll: ${scrolled.rows} rows over ${scrolled.frames} frames in a ${scrolled.height} px list; ` +
      `at most ${scrolled.most} row elements in the page (goal about 60)`,
  );
} finally {
  await app.quit();
  await portal.stop();
  rmSync(portalFolder, { recursive: true, force: true });
}
