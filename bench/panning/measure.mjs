// Panning at constant zoom: the window is sized so that the spectrogram panel is 1400 × 500 CSS
// pixels, a two-minute recording (held in part, so the document follows the view) is panned
// view by view until its tiles are cached, then panned again over the same views while the
// "veloran:graph-redraw" measures are collected. The anchor, timed in the same page, is one
// putImageData of a 1400 × 500 image.
import {
  machineLine,
  median,
  openAndDraw,
  quantile,
  recording,
  run,
  shift,
  startApp,
  tileReads,
  trackReads,
  waitForQuiet,
} from "../webview/page.mjs";

const WIDTH = 1400;
const HEIGHT = 500;
const FRAME_BUDGET_MS = 16;
const views = Number(process.env.PANNING_VIEWS ?? 12);
const quietMs = Number(process.env.PANNING_QUIET_MS ?? 600);
const [binary] = process.argv.slice(2);
const file = recording("mixed-384k-120s.wav", ["--kind", "mixed", "--duration", "120"]);

const panelSize = `
  const canvas = document.querySelector('canvas.panel-canvas[data-panel="spectrogram"]');
  return { width: canvas.clientWidth, height: canvas.clientHeight,
           pixelWidth: canvas.width, pixelHeight: canvas.height };`;

// The page's clock counts whole milliseconds, so each sample times a batch of puts.
const putImageAnchor = `
  const canvas = document.createElement('canvas');
  canvas.width = args[0];
  canvas.height = args[1];
  document.body.appendChild(canvas);
  const context = canvas.getContext('2d');
  const image = context.createImageData(args[0], args[1]);
  image.data.fill(255);
  const batch = 20;
  const times = [];
  for (let sample = 0; sample < 15; sample += 1) {
    const started = performance.now();
    for (let put = 0; put < batch; put += 1) {
      image.data[put * 4] = sample;
      context.putImageData(image, 0, 0);
    }
    times.push((performance.now() - started) / batch);
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  canvas.remove();
  return times;`;

/** Resizes the window towards the panel size; the window's minimum size may stop it short. */
async function sizePanel(session) {
  let panel = await run(session, panelSize);
  for (let attempt = 0; attempt < 4; attempt += 1) {
    if (panel.width === WIDTH && panel.height === HEIGHT) break;
    const rect = await session.rect();
    await session.setRect({
      width: rect.width + WIDTH - panel.width,
      height: rect.height + HEIGHT - panel.height,
    });
    await waitForQuiet(session, 800);
    const previous = panel;
    panel = await run(session, panelSize);
    if (panel.width === previous.width && panel.height === previous.height) break;
  }
  return panel;
}

async function pan(session) {
  for (let index = 0; index < views; index += 1) await shift(session, 1, quietMs);
  for (let index = 0; index < views; index += 1) await shift(session, -1, quietMs);
}

console.log(`Panning at constant zoom; ${machineLine()}`);
const app = await startApp(binary);
try {
  await openAndDraw(app.session, file);
  const panel = await sizePanel(app.session);
  await waitForQuiet(app.session, 1000);
  await trackReads(app.session);
  await pan(app.session);
  await trackReads(app.session);
  await run(app.session, "performance.clearMeasures('veloran:graph-redraw');");
  await pan(app.session);
  const durations = await run(
    app.session,
    "return performance.getEntriesByName('veloran:graph-redraw').map((entry) => entry.duration);",
  );
  const reads = await tileReads(app.session);
  const view = await run(
    app.session,
    "return window.__veloranAutomation.frame.getSnapshot().viewport.duration;",
  );
  const anchor = median(await run(app.session, putImageAnchor, WIDTH, HEIGHT));

  const p50 = quantile(durations, 0.5);
  const p95 = quantile(durations, 0.95);
  const max = Math.max(...durations);
  console.log(
    `spectrogram panel: ${panel.width} × ${panel.height} CSS px (${panel.pixelWidth} × ${panel.pixelHeight} image), ` +
      `view ${view.toFixed(3)} s, ${views} shifts forward and back after one warm-up pass`,
  );
  console.log(
    `tile-sized reads during the measured pass: ${reads.length} ` +
      `(none when every range came from the caches) ${reads.map((read) => read.join("+")).join(" ")}`,
  );
  console.log(
    `redraws: ${durations.length}; p50 ${p50.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, max ${max.toFixed(1)} ms`,
  );
  console.log(
    `all redraws, in order (ms): ${durations.map((value) => value.toFixed(0)).join(" ")}`,
  );
  console.log(
    `ratio p95 / ${FRAME_BUDGET_MS} ms frame budget: ${(p95 / FRAME_BUDGET_MS).toFixed(2)}   (goal ≤ 1)`,
  );
  console.log(
    `anchor, one putImageData of a ${WIDTH} × ${HEIGHT} image in the same page, median of 15 batches of 20: ` +
      `${anchor.toFixed(2)} ms; p95 / anchor ${(p95 / anchor).toFixed(1)}`,
  );
} finally {
  await app.quit();
}
