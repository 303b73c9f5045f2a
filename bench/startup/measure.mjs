// Start-up time without automation: from just before the process is spawned to the first painted
// frame holding text, for veloran (its welcome card) and, as the anchor, a bare WebKitGTK web view
// showing a one-line page. Both print "first-paint <monotonic µs>" from the same page probe;
// Node's high-resolution clock reads the same monotonic clock. Runs alternate between the two so
// that both see the same load.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

const runs = Number(process.env.STARTUP_RUNS ?? 7);
const [veloran, bareView] = process.argv.slice(2);
const goalMs = 700;
const goalRatio = 1.5;

const monotonicMicroseconds = () => Number(process.hrtime.bigint() / 1000n);

function timeToFirstPaint(binary, env) {
  const home = mkdtempSync(path.join(tmpdir(), "veloran-startup-"));
  const startedAt = monotonicMicroseconds();
  const child = spawn(binary, [], {
    env: {
      ...process.env,
      XDG_DATA_HOME: path.join(home, "data"),
      XDG_CACHE_HOME: path.join(home, "cache"),
      ...env,
    },
    stdio: ["ignore", "ignore", "pipe"],
  });
  return new Promise((resolve, reject) => {
    let text = "";
    let paintedAt;
    child.stderr.on("data", (chunk) => {
      text += chunk;
      const match = /^first-paint (\d+)$/m.exec(text);
      if (match && paintedAt === undefined) {
        paintedAt = Number(match[1]);
        child.kill("SIGTERM");
      }
    });
    child.on("exit", (code, signal) => {
      rmSync(home, { recursive: true, force: true });
      if (paintedAt !== undefined) resolve((paintedAt - startedAt) / 1000);
      else
        reject(new Error(`${binary} ended (${signal ?? code}) before its first paint:\n${text}`));
    });
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const ours = [];
const anchor = [];
for (let run = 0; run < runs; run += 1) {
  ours.push(await timeToFirstPaint(veloran, { VELORAN_REPORT_FIRST_PAINT: "1" }));
  anchor.push(await timeToFirstPaint(bareView, {}));
  console.error(
    `run ${run + 1}: veloran ${ours.at(-1).toFixed(0)} ms, bare web view ${anchor.at(-1).toFixed(0)} ms`,
  );
}
const oursMs = median(ours);
const anchorMs = median(anchor);
const ratio = oursMs / anchorMs;
console.log(`medians of ${runs} runs, process spawn to first paint with text:`);
console.log(`  veloran (welcome card): ${oursMs.toFixed(0)} ms (goal ≤ ${goalMs} ms)`);
console.log(`  bare WebKitGTK web view (anchor): ${anchorMs.toFixed(0)} ms`);
console.log(`  ratio: ${ratio.toFixed(2)} × (goal ≤ ${goalRatio} ×)`);
