// Opening a 2 GiB recording: from the open call to its first read being held by the document
// store, against veloran-cmd reading the same 2,000,000 frames, alternated run by run; and the
// resident memory of the application's process tree before the open, once the view has settled,
// and after panning on, to show that it follows the preview and the caches, not the file.
import { execFileSync } from "node:child_process";
import { performance } from "node:perf_hooks";
import { setTimeout as sleep } from "node:timers/promises";
import {
  fileSize,
  formatMemory,
  largeRecording,
  machineLine,
  median,
  openAndDraw,
  openScript,
  recording,
  residentMemory,
  run,
  shift,
  startApp,
  waitForQuiet,
} from "../webview/page.mjs";

const runs = Number(process.env.OPEN_RUNS ?? 7);
const shifts = Number(process.env.OPEN_SHIFTS ?? 30);
const [binary, command] = process.argv.slice(2);
const large = largeRecording();
const small = recording("mono16-384k-1s.wav", ["--kind", "pipistrelle", "--duration", "1"]);
const FRAMES = 2_000_000;

function bareRead() {
  const started = performance.now();
  execFileSync(
    command,
    [
      "read_wav_sample_range_f32",
      JSON.stringify({ path: large, startSample: 0, sampleCount: FRAMES }),
    ],
    { stdio: ["ignore", "ignore", "inherit"] },
  );
  return performance.now() - started;
}

// The store tells its listeners synchronously, so the time is taken at the dispatch itself.
const openTimed = `
  const store = window.__veloranAutomation.frame.document.store;
  const file = args[0];
  const held = () => {
    const state = store.getSnapshot();
    return state.activeFile?.path === file && (state.channels[0]?.length ?? 0) > 0;
  };
  let stop = () => {};
  const inMemory = new Promise((resolve) => {
    stop = store.subscribe(() => { if (held()) resolve(performance.now()); });
  });
  const started = performance.now();
  ${openScript("file")}
  const at = await inMemory;
  stop();
  return { ms: at - started, frames: store.getSnapshot().channels[0].length };`;

// The same frames read through the bridge alone, to tell the bridge's share of the open.
const bridgeRead = `
  const started = performance.now();
  await window.__veloran.invoke('read_wav_sample_range_f32',
                                { path: args[0], startSample: 0, sampleCount: args[1] });
  return performance.now() - started;`;

console.log(`Opening a large recording; ${machineLine()}`);
console.log(
  `file: ${large}, ${fileSize(large)} bytes (${(fileSize(large) / 1024 ** 3).toFixed(2)} GiB)`,
);
bareRead(); // the first 8 MB of the file into the page cache, as for every later read

const app = await startApp(binary);
try {
  await sleep(2000);
  const before = residentMemory(app.pid);
  const anchors = [];
  const opens = [];
  const bridged = [];
  let frames = 0;
  for (let index = 0; index < runs; index += 1) {
    await openAndDraw(app.session, small);
    await waitForQuiet(app.session);
    anchors.push(bareRead());
    const opened = await run(app.session, openTimed, large);
    opens.push(opened.ms);
    frames = opened.frames;
    await waitForQuiet(app.session);
    bridged.push(await run(app.session, bridgeRead, large, FRAMES));
    console.error(
      `run ${index + 1}: open ${opened.ms.toFixed(1)} ms, bare read ${anchors.at(-1).toFixed(1)} ms, ` +
        `bridge read ${bridged.at(-1).toFixed(1)} ms`,
    );
  }
  await run(
    app.session,
    `const frame = window.__veloranAutomation.frame;
     while (!frame.getSnapshot().firstTileDrawn) await new Promise((r) => setTimeout(r, 20));`,
  );
  await waitForQuiet(app.session, 1500);
  const settled = residentMemory(app.pid);
  for (let index = 0; index < shifts; index += 1) await shift(app.session, 1, 400);
  await waitForQuiet(app.session, 1500);
  const panned = residentMemory(app.pid);
  const view = await run(
    app.session,
    `const state = window.__veloranAutomation.frame.document.store.getSnapshot();
     const viewport = window.__veloranAutomation.frame.getSnapshot().viewport;
     return { held: state.channels[0]?.length ?? 0, start: viewport.start, duration: viewport.duration };`,
  );

  const open = median(opens);
  const anchor = median(anchors);
  console.log(`first read held in the document store: ${frames} frames`);
  console.log(`open call to preview in memory, median of ${runs}: ${open.toFixed(1)} ms`);
  console.log(
    `anchor, veloran-cmd read_wav_sample_range_f32 of ${FRAMES} frames (process start included), median of ${runs}: ${anchor.toFixed(1)} ms`,
  );
  console.log(`ratio open / anchor: ${(open / anchor).toFixed(2)}   (goal ≤ 1.5)`);
  console.log(
    `  for comparison, the same read through the page's bridge alone, median of ${runs}: ` +
      `${median(bridged).toFixed(1)} ms (${(median(bridged) / anchor).toFixed(2)} × the anchor)`,
  );
  console.log(`resident memory before opening: ${formatMemory(before)}`);
  console.log(`resident memory with the file open, view settled: ${formatMemory(settled)}`);
  console.log(
    `resident memory after ${shifts} shifts (view ${view.start.toFixed(1)}–${(view.start + view.duration).toFixed(1)} s, ` +
      `${view.held} frames held): ${formatMemory(panned)}`,
  );
  console.log(
    `growth while open: ${((settled.totalKiB - before.totalKiB) / 1024).toFixed(0)} MiB settled, ` +
      `${((panned.totalKiB - before.totalKiB) / 1024).toFixed(0)} MiB after panning, ` +
      `for a ${(fileSize(large) / 1024 ** 2).toFixed(0)} MiB file`,
  );
} finally {
  await app.quit();
}
