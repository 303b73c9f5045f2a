// Memory of the application's process tree (the executable and every web, network and GPU
// process it starts), as proportional (PSS) and resident (RSS) totals: before any file, with a
// 2 GiB recording open, after 30 and after 100 pans of one view each, and once it is closed.
// The figure that matters is the growth from the 30th to the 100th pan against the tree at 30:
// bounded caches keep it near zero however long the user pans.
import { setTimeout as sleep } from "node:timers/promises";
import {
  closeDocument,
  fileSize,
  formatMemory,
  largeRecording,
  machineLine,
  openAndDraw,
  proportionalMemory,
  residentMemory,
  run,
  shift,
  startApp,
  waitForQuiet,
} from "../webview/page.mjs";

const quietMs = Number(process.env.MEMORY_QUIET_MS ?? 300);
const SETTLE_MS = 2000;
const SETTLE_LIMIT_S = 20;
const [binary] = process.argv.slice(2);
const large = largeRecording();
const mib = (kib) => kib / 1024;

/** Waits for the graphs and the page's collector to settle, then reads both totals. */
async function measure(app, label) {
  await waitForQuiet(app.session, 500);
  await sleep(SETTLE_MS);
  const pss = proportionalMemory(app.pid);
  const rss = residentMemory(app.pid);
  console.log(
    `${label.padEnd(22)} PSS ${mib(pss.totalKiB).toFixed(0).padStart(5)} MiB, ` +
      `RSS ${formatMemory(rss)}`,
  );
  return pss.totalKiB;
}

/**
 * What closing gives back once the page's collector and the allocators have run: reads the
 * tree every second until three readings in a row lie within 1% of each other, for at most 20 s.
 */
async function settled(app, first) {
  const startedAt = Date.now();
  const readings = [first];
  for (;;) {
    await sleep(1000);
    const pss = proportionalMemory(app.pid).totalKiB;
    const seconds = (Date.now() - startedAt) / 1000;
    const recent = [...readings.slice(-2), pss];
    const steady = recent.length === 3 && Math.max(...recent) - Math.min(...recent) <= pss * 0.01;
    if (steady || seconds >= SETTLE_LIMIT_S) {
      console.log(
        `${"file closed, settled".padEnd(22)} PSS ${mib(pss).toFixed(0).padStart(5)} MiB, ` +
          `RSS ${formatMemory(residentMemory(app.pid))} after ${seconds.toFixed(0)} s more`,
      );
      return pss;
    }
    readings.push(pss);
  }
}

async function panTo(app, done, target) {
  for (let pan = done; pan < target; pan += 1) await shift(app.session, 1, quietMs);
  return target;
}

console.log(`Memory of the process tree; ${machineLine()}`);
console.log(`file: ${large}, ${(fileSize(large) / 1024 ** 3).toFixed(2)} GiB`);
const app = await startApp(binary);
try {
  await sleep(SETTLE_MS);
  const before = await measure(app, "before any file");
  await openAndDraw(app.session, large);
  const view = await run(
    app.session,
    "return window.__veloranAutomation.frame.getSnapshot().viewport.duration;",
  );
  const open = await measure(app, "2 GiB file open");
  const pans = await panTo(app, 0, 30);
  const at30 = await measure(app, "after 30 pans");
  await panTo(app, pans, 100);
  const at100 = await measure(app, "after 100 pans");
  await closeDocument(app.session);
  const closedAtOnce = await measure(app, "file closed");
  const closed = await settled(app, closedAtOnce);
  console.log(`view ${view.toFixed(3)} s, each pan one view forward`);
  console.log(
    `open − before ${mib(open - before).toFixed(0)} MiB; closed − before ${mib(closedAtOnce - before).toFixed(0)} MiB at once, ${mib(closed - before).toFixed(0)} MiB settled`,
  );
  console.log(
    `growth 30 → 100 pans: ${mib(at100 - at30).toFixed(0)} MiB; ratio against the tree at 30 pans ` +
      `${((at100 - at30) / at30).toFixed(3)}   (goal ≤ 0, no growth)`,
  );
} finally {
  await app.quit();
}
