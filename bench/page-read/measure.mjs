// Reading 2,000,000 frames into the page as channel arrays (the document's own range reader:
// the command and the decoding into one Float32Array per channel, every 4 KiB page of them
// touched), on the fast command path and on the internal-origin fallback, against the core's own
// read of the same frames timed inside a process, in the same run. The page's clock ticks in
// whole milliseconds, so each figure is a batch of back-to-back reads divided by its length, on
// both sides (the fallback's reads, hundreds of milliseconds each, one at a time).
// Beside the figures, what the web process spent per fast read: page faults, CPU time, and the
// time its threads were runnable but waiting for a CPU.
import { execFileSync } from "node:child_process";
import {
  machineLine,
  median,
  recording,
  run,
  startApp,
  webProcessCounters,
} from "../webview/page.mjs";

const runs = Number(process.env.PAGE_READ_RUNS ?? 15);
const batch = Number(process.env.PAGE_READ_BATCH ?? 20);
const [binary, anchor] = process.argv.slice(2);
const FRAMES = 2_000_000;
const noise = (bits, channels) => [
  "--kind",
  "noise",
  "--duration",
  "6",
  "--bits",
  bits,
  "--channels",
  String(channels),
];
const files = [
  {
    label: "16-bit stereo",
    file: recording("noise-384k-6s-16-stereo.wav", noise("16", 2)),
  },
  {
    label: "24-bit mono",
    file: recording("noise-384k-6s-24-mono.wav", noise("24", 1)),
  },
  {
    label: "float mono",
    file: recording("noise-384k-6s-32f-mono.wav", noise("32f", 1)),
  },
];

const readTimed = `
  const commands = window.__veloranAutomation.frame.document.commands;
  const started = performance.now();
  for (let read = 0; read < args[2]; read += 1) {
    const block = await commands.readWavSampleRange(args[0], 0, args[1]);
    let sum = 0;
    for (const channel of block.channels) {
      for (let index = 0; index < channel.length; index += 1024) sum += channel[index];
    }
    if (block.sampleCount !== args[1] || Number.isNaN(sum)) throw new Error('bad read of ' + args[0]);
  }
  return (performance.now() - started) / args[2];`;

function coreReads() {
  const args = [String(runs), String(batch), ...files.map(({ file }) => file)];
  const text = execFileSync(anchor, args, { encoding: "utf8" });
  return JSON.parse(text);
}

async function pageReads(fastDisabled) {
  process.env.VELORAN_DISABLE_FAST_SAMPLES = fastDisabled ? "1" : "0";
  const app = await startApp(binary);
  const reads = fastDisabled ? 1 : batch;
  try {
    const times = files.map(() => []);
    const spent = files.map(() => ({ faults: 0, cpuMs: 0, waitMs: 0 }));
    for (const { file } of files) await run(app.session, readTimed, file, FRAMES, 1);
    for (let index = 0; index < runs; index += 1) {
      for (const [which, { file }] of files.entries()) {
        const before = webProcessCounters(app.pid);
        times[which].push(await run(app.session, readTimed, file, FRAMES, reads));
        const after = webProcessCounters(app.pid);
        // A thread that ends during a batch takes its counts with it: never below zero.
        for (const key of Object.keys(before)) {
          spent[which][key] += Math.max(0, after[key] - before[key]) / (runs * reads);
        }
      }
    }
    return { times: times.map(median), spent };
  } finally {
    await app.quit();
  }
}

console.log(
  `Reading ${FRAMES} frames into the page; ${machineLine()}; median of ${runs} batches` +
    ` (${batch} reads each in the core and on the fast path, one on the fallback)`,
);
const core = coreReads();
const fast = await pageReads(false);
const fallback = await pageReads(true);
const coreAfter = coreReads();
console.log(
  `${"file".padEnd(14)} ${"core ms".padStart(8)} ${"fast ms".padStart(8)} ${"ratio".padStart(6)}` +
    ` ${"fallback ms".padStart(12)} ${"ratio".padStart(6)}`,
);
for (const [which, { label, file }] of files.entries()) {
  const anchorMs = Math.min(core[file], coreAfter[file]);
  const [fastMs, fallbackMs] = [fast.times[which], fallback.times[which]];
  console.log(
    `${label.padEnd(14)} ${anchorMs.toFixed(2).padStart(8)} ${fastMs.toFixed(2).padStart(8)}` +
      ` ${(fastMs / anchorMs).toFixed(2).padStart(6)}` +
      ` ${fallbackMs.toFixed(2).padStart(12)} ${(fallbackMs / anchorMs).toFixed(2).padStart(6)}`,
  );
}
console.log("goal: fast path ≤ 2 × the core's read");
// Where a fast read's time goes in the web process: the page's fresh array memory is faulted in
// page by page, and on a loaded machine its threads wait for a CPU at every hand-over.
console.log(
  `fast path, web process per read: ${"file".padEnd(14)} ${"page faults".padStart(11)}` +
    ` ${"CPU ms".padStart(7)} ${"waiting ms".padStart(10)}`,
);
for (const [which, { label }] of files.entries()) {
  const { faults, cpuMs, waitMs } = fast.spent[which];
  console.log(
    `${"".padEnd(33)} ${label.padEnd(14)} ${faults.toFixed(0).padStart(11)}` +
      ` ${cpuMs.toFixed(2).padStart(7)} ${waitMs.toFixed(2).padStart(10)}`,
  );
}
