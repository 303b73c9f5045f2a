// Times a four-panel 6000 × 2800 PNG export (stereo recording, oscillogram and spectrogram shown)
// from the Save call to the "veloran:figure-bytes-ready" mark, while a frame loop records the
// longest gap between animation frames; the anchor is the same page encoding a 6000 × 2800
// canvas holding that figure as PNG (toDataURL and base64 decoding), measured in the same run.
// Beside the frame gap it prints a floor: the longest gap while a worker of the same page encodes
// the same pixels as PNG and no export code runs, which is what this machine and engine allow.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { FakePortal } from "../../tests/e2e/fake-portal.mjs";
import {
  machineLine,
  median,
  openAndDraw,
  recording,
  run,
  startApp,
  waitForQuiet,
} from "../webview/page.mjs";

const runs = Number(process.env.FIGURE_EXPORT_RUNS ?? 5);
const [binary] = process.argv.slice(2);
const file = recording("mixed-384k-2s-stereo.wav", [
  "--kind",
  "mixed",
  "--duration",
  "2",
  "--channels",
  "2",
]);

// Page code: \`meterFrames(work)\` runs \`work\` (which answers when it ended, in page time) while a
// frame loop records the longest gap between animation frames, the end included.
const frameMeter = `
  const meterFrames = async (work) => {
    let longestGap = 0;
    let last = 0;
    let looping = true;
    await new Promise((resolve) => requestAnimationFrame((now) => { last = now; resolve(); }));
    const loop = (now) => {
      longestGap = Math.max(longestGap, now - last);
      last = now;
      if (looping) requestAnimationFrame(loop);
    };
    requestAnimationFrame(loop);
    const ended = await work();
    looping = false;
    return Math.max(longestGap, ended - last);
  };`;

const exportTimed = `${frameMeter}
  const exporter = window.__veloranAutomation.figureExport;
  performance.clearMarks('veloran:figure-bytes-ready');
  exporter.openCanvasExportDialog();
  exporter.setFormat('png');
  // The resolution outlives the dialog while the size is reset on opening: set both.
  exporter.setResolution(600);
  exporter.setSize({ width: 6000, height: 2800 });
  const { canvasExportWidth, canvasExportHeight } = exporter.getSnapshot().settings;
  // Save is pressed on a dialog that is on screen, its preview drawn and shown: the first drawing
  // of the dialog is the opening's cost, not the export's.
  const preview = () => document.querySelector('[role=dialog] figure [role=img] img');
  while (preview() === null) await new Promise((resolve) => setTimeout(resolve, 10));
  await preview().decode();
  for (let frame = 0; frame < 10; frame += 1) await new Promise(requestAnimationFrame);
  let started = 0;
  let done = null;
  const longestGapMs = await meterFrames(async () => {
    started = performance.now();
    done = exporter.exportDisplayedCanvas();
    while (performance.getEntriesByName('veloran:figure-bytes-ready', 'mark').length === 0) {
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    return performance.getEntriesByName('veloran:figure-bytes-ready', 'mark')[0].startTime;
  });
  const ready = performance.getEntriesByName('veloran:figure-bytes-ready', 'mark')[0].startTime;
  await done;
  exporter.closeCanvasExportDialog();
  return { ms: ready - started, longestGapMs, width: canvasExportWidth, height: canvasExportHeight };`;

// The floor: a worker of the same page, started beforehand, draws the same figure's pixels on a
// same-size OffscreenCanvas and encodes it as PNG while the same frame loop runs. No export code
// runs; whatever gap it shows is the machine's and the engine's, not the export's.
const floorTimed = `${frameMeter}
  const exporter = window.__veloranAutomation.figureExport;
  const figure = exporter.createDisplayedCanvasPreview(args[0], args[1]);
  const bitmap = await createImageBitmap(figure);
  const source = \`self.onmessage = async ({ data }) => {
    if (data === 'ping') { self.postMessage('pong'); return; }
    const canvas = new OffscreenCanvas(data.width, data.height);
    canvas.getContext('2d').drawImage(data, 0, 0);
    data.close();
    const blob = await canvas.convertToBlob({ type: 'image/png' });
    const bytes = await blob.arrayBuffer();
    self.postMessage(bytes, [bytes]);
  };\`;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const worker = new Worker(url);
  const answer = () => new Promise((resolve) => { worker.onmessage = (event) => resolve(event.data); });
  worker.postMessage('ping');
  await answer();
  let started = 0;
  let bytes = 0;
  const longestGapMs = await meterFrames(async () => {
    started = performance.now();
    const encoded = answer();
    worker.postMessage(bitmap, [bitmap]);
    bytes = (await encoded).byteLength;
    return performance.now();
  });
  const ms = performance.now() - started;
  worker.terminate();
  URL.revokeObjectURL(url);
  return { ms, longestGapMs, bytes };`;

const encodeTimed = `
  const exporter = window.__veloranAutomation.figureExport;
  const figure = exporter.createDisplayedCanvasPreview(args[0], args[1]);
  const started = performance.now();
  const url = figure.toDataURL('image/png');
  const binary = atob(url.slice(url.indexOf(',') + 1));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return { ms: performance.now() - started, bytes: bytes.length };`;

/** Runs `body` detached in the page and polls for its answer: one export outlasts a script call. */
async function runLong(session, body, ...args) {
  await run(
    session,
    `window.__figureBench = null;
     (async () => { ${body} })().then(
       (value) => { window.__figureBench = { value }; },
       (error) => { window.__figureBench = { error: String(error) }; });`,
    ...args,
  );
  for (;;) {
    const answer = await run(session, "return window.__figureBench;");
    if (answer?.error) throw new Error(answer.error);
    if (answer) return answer.value;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

console.log(`Figure export, four panels at 6000 × 2800 PNG; ${machineLine()}`);
const folder = mkdtempSync(path.join(tmpdir(), "veloran-figure-bench-"));
const portal = await FakePortal.start(folder);
const app = await startApp(binary);
try {
  await openAndDraw(app.session, file);
  await run(
    app.session,
    "window.__veloranAutomation.frame.setGraphs({ showSpectrogram: true, showWaveform: true });",
  );
  await waitForQuiet(app.session, 800);
  const exports = [];
  const gaps = [];
  const anchors = [];
  const floorGaps = [];
  for (let index = 0; index < runs; index += 1) {
    portal.answer({ cancel: true });
    const exported = await runLong(app.session, exportTimed);
    await waitForQuiet(app.session, 300);
    const anchor = await run(app.session, encodeTimed, exported.width, exported.height);
    await waitForQuiet(app.session, 300);
    const floor = await runLong(app.session, floorTimed, exported.width, exported.height);
    exports.push(exported.ms);
    gaps.push(exported.longestGapMs);
    anchors.push(anchor.ms);
    floorGaps.push(floor.longestGapMs);
    console.error(
      `run ${index + 1}: export ${exported.ms.toFixed(0)} ms (${exported.width} × ${exported.height}), ` +
        `longest frame gap ${exported.longestGapMs.toFixed(0)} ms, encoding alone ${anchor.ms.toFixed(0)} ms (${anchor.bytes} bytes), ` +
        `floor: worker encoding ${floor.ms.toFixed(0)} ms, longest frame gap ${floor.longestGapMs.toFixed(0)} ms`,
    );
  }
  const exportMs = median(exports);
  const anchorMs = median(anchors);
  console.log(`median of ${runs}:`);
  console.log(`  Save to bytes handed to the core: ${exportMs.toFixed(0)} ms`);
  console.log(`  encoding a same-size canvas alone: ${anchorMs.toFixed(0)} ms`);
  console.log(`  ratio export / encoding: ${(exportMs / anchorMs).toFixed(2)}   (goal ≤ 3)`);
  console.log(
    `  longest interval without a frame: ${median(gaps).toFixed(0)} ms   (goal ≤ 100 ms)`,
  );
  console.log(
    `  floor, the same with a worker encoding the same pixels alone: ${median(floorGaps).toFixed(0)} ms`,
  );
} finally {
  await app.quit();
  await portal.stop();
  rmSync(folder, { recursive: true, force: true });
}
