// Drags across a 1400 × 500 cursor overlay in the real web view of the executable and prints
// the move-to-overlay latency against the display frame interval timed in the same page, in
// both cursor modes. The overlay and its driver come bundled in one script (page.tsx).
import { readFileSync } from "node:fs";
import path from "node:path";
import { machineLine, run, startApp } from "../webview/page.mjs";

const [binary, bundleDir] = process.argv.slice(2);
const moves = Number(process.env.CURSOR_DRAG_MOVES ?? 400);
const script = readFileSync(path.join(bundleDir, "page.js"), "utf8");
const style = readFileSync(path.join(bundleDir, "page.css"), "utf8");

console.log(`Cursor drag over a 1400 × 500 overlay, ${moves} moves every 8 ms; ${machineLine()}`);
const app = await startApp(binary);
try {
  for (const mode of ["navigate", "measure"]) {
    const result = await run(
      app.session,
      `if (!window.__cursorDragBench) {
         const style = document.createElement('style');
         style.textContent = args[0];
         document.head.appendChild(style);
         ${script}
       }
       return await window.__cursorDragBench(args[1], args[2]);`,
      style,
      moves,
      mode,
    );
    const f = (value) => value.toFixed(2);
    console.log(
      `${mode}: latency p50 ${f(result.latencyP50Ms)} ms, p95 ${f(result.latencyP95Ms)} ms, ` +
        `max ${f(result.latencyMaxMs)} ms; handler p95 ${f(result.handlerP95Ms)} ms; ` +
        `frame interval ${f(result.frameIntervalMs)} ms; ` +
        `p95 / frame = ${f(result.latencyP95Ms / result.frameIntervalMs)}; ` +
        `${result.shown}/${result.moves} moves shown in ${result.commitFrames} commits (p95 gap ${f(result.framesGapP95Ms)} ms); spectrogram canvas writes ${result.canvasWrites}`,
    );
  }
} finally {
  await app.quit();
}
