// Reading 2,000,000 frames into the page as channel arrays (the document's own range reader:
// the command and the decoding into one Float32Array per channel, every 4 KiB page of them
// touched), on the fast command path and on the internal-origin fallback, against the core's own
// read of the same frames timed inside a process, in the same run. The page's clock ticks in
// whole milliseconds, so each figure is a batch of back-to-back reads divided by its length, on
// both sides (the fallback's reads, hundreds of milliseconds each, one at a time).
import { execFileSync } from "node:child_process";
import { machineLine, median, recording, run, startApp } from "../webview/page.mjs";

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
    for (const { file } of files) await run(app.session, readTimed, file, FRAMES, 1);
    for (let index = 0; index < runs; index += 1) {
      for (const [which, { file }] of files.entries()) {
        times[which].push(await run(app.session, readTimed, file, FRAMES, reads));
      }
    }
    return times.map(median);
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
  console.log(
    `${label.padEnd(14)} ${anchorMs.toFixed(2).padStart(8)} ${fast[which].toFixed(2).padStart(8)}` +
      ` ${(fast[which] / anchorMs).toFixed(2).padStart(6)}` +
      ` ${fallback[which].toFixed(2).padStart(12)} ${(fallback[which] / anchorMs).toFixed(2).padStart(6)}`,
  );
}
console.log("goal: fast path ≤ 2 × the core's read");
