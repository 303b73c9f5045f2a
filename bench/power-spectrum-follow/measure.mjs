// Moves a 1 s selection over a 384 kHz recording with the power spectrum window open and times
// each change until the new curve is painted there. The two windows are separate web processes,
// so times are taken on the shared wall clock (timeOrigin + now) in each. The power spectrum
// page is watched from outside: a wrapper on fillRect notes when the curve colour is painted.
// Anchors from the same run: the display frame interval of the power spectrum page, the delivery
// time of an empty event from the main window to it (the floor of any update), and a recompute
// asked from the power spectrum window without a selection change (the floor of the worker, the
// relays and the paint, without the main window's own redraws of a selection change).
import {
  machineLine,
  median,
  openAndDraw,
  quantile,
  recording,
  run,
  startApp,
} from "../webview/page.mjs";

const trials = Number(process.env.POWER_FOLLOW_TRIALS ?? 60);
const GOAL_MS = 100;
const [binary] = process.argv.slice(2);
const file = recording("mixed-384k-20s.wav", ["--kind", "mixed", "--duration", "20"]);

// Every curve paint and every update received, the paints with the footer's interval at that
// moment, so that a late redraw of the previous curve is never taken for the new one.
const watchPage = `
  if (!window.__followBench) {
    const bench = { paints: [], updates: [], pings: [] };
    window.__followBench = bench;
    const now = () => performance.timeOrigin + performance.now();
    let painting = false;
    const fillRect = CanvasRenderingContext2D.prototype.fillRect;
    CanvasRenderingContext2D.prototype.fillRect = function (...rest) {
      if (this.fillStyle === '#197b9d' && !painting) {
        painting = true;
        bench.paints.push({ at: now(), footer: document.querySelector('footer')?.textContent ?? '' });
        queueMicrotask(() => { painting = false; });
      }
      return fillRect.apply(this, rest);
    };
    window.__veloran.listen('power-spectrum-update', () => bench.updates.push(now()));
    window.__veloran.listen('veloran-bench-ping', (event) => {
      bench.pings.push(now() - event.payload.sentAt);
    });
  }
  return document.querySelector('footer')?.textContent ?? '';`;

const frameInterval = `
  const stamps = [];
  await new Promise((resolve) => {
    const step = (time) => { stamps.push(time); if (stamps.length < 61) requestAnimationFrame(step); else resolve(); };
    requestAnimationFrame(step);
  });
  return (stamps.at(-1) - stamps[0]) / (stamps.length - 1);`;

async function inWindow(session, label, body, ...args) {
  await session.switchToLabel(label);
  return run(session, body, ...args);
}

/** Moves the selection; answers when the change was made, on the wall clock. */
function moveSelection(session, start) {
  return inWindow(
    session,
    "main",
    `const sentAt = performance.timeOrigin + performance.now();
     window.__veloranAutomation.frame.cursors.dispatchSelection({
       type: 'set-range', selection: { start: args[0], end: args[0] + 1, channel: null } });
     return sentAt;`,
    start,
  );
}

/**
 * The first update and the first paint of another interval than `before` (any interval when
 * `before` is null), after `sentAt`.
 */
async function newCurveAfter(session, sentAt, before) {
  for (;;) {
    const found = await inWindow(
      session,
      "power-spectrum",
      `const { paints, updates } = window.__followBench;
       const paint = paints.find((p) => p.at > args[0] && p.footer !== args[1] && p.footer !== '');
       const update = updates.find((at) => at > args[0]);
       return paint && update ? { paintAt: paint.at, updateAt: update } : null;`,
      sentAt,
      before,
    );
    if (found !== null) return { total: found.paintAt - sentAt, update: found.updateAt - sentAt };
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

console.log(
  `Power spectrum following the selection, ${trials} moves of a 1 s selection at 384 kHz; ${machineLine()}`,
);
const app = await startApp(binary);
const { session } = app;
try {
  await openAndDraw(session, file);
  await run(session, "await window.__veloranAutomation.session.windows.openPowerSpectrum();");
  await session.waitFor(async () => (await session.windowHandles()).length === 2, {
    what: "the power spectrum window",
    timeoutMs: 30000,
  });
  await inWindow(session, "power-spectrum", "return document.readyState === 'complete';");
  const settings = await inWindow(
    session,
    "main",
    "return window.__veloranAutomation.session.settings.getSnapshot().applied.powerSettings;",
  );

  const latencies = [];
  const updates = [];
  // One warm-up move, then the measured ones; each starts once the previous curve is painted.
  for (let trial = 0; trial <= trials; trial += 1) {
    const before = await inWindow(session, "power-spectrum", watchPage);
    const sentAt = await moveSelection(session, 1 + (trial % 17) * 0.5);
    const { total, update } = await newCurveAfter(session, sentAt, before);
    if (trial > 0) {
      latencies.push(total);
      updates.push(update);
    }
  }

  // The same size asked again from the power spectrum window: recomputed at once (forced), with
  // the selection, and so the main window's drawing, unchanged.
  const recomputes = [];
  for (let trial = 0; trial <= 30; trial += 1) {
    await inWindow(session, "power-spectrum", watchPage);
    const sentAt = await run(
      session,
      `const sentAt = performance.timeOrigin + performance.now();
       await window.__veloran.emit('power-spectrum-fft-size-changed', { fftSize: args[0] });
       return sentAt;`,
      settings.fftSize,
    );
    const { total } = await newCurveAfter(session, sentAt, null);
    if (trial > 0) recomputes.push(total);
  }

  for (let ping = 0; ping < 30; ping += 1) {
    await inWindow(
      session,
      "main",
      "await window.__veloran.emit('veloran-bench-ping', { sentAt: performance.timeOrigin + performance.now() });",
    );
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  const pings = await inWindow(session, "power-spectrum", "return window.__followBench.pings;");
  const frame = await inWindow(session, "power-spectrum", frameInterval);

  const p95 = quantile(latencies, 0.95);
  const pingP95 = quantile(pings, 0.95);
  const f = (value) => value.toFixed(1);
  console.log(`settings: FFT ${settings.fftSize}, window ${settings.windowKind}`);
  console.log(
    `selection change to curve painted: p50 ${f(median(latencies))} ms, p95 ${f(p95)} ms, max ${f(Math.max(...latencies))} ms`,
  );
  console.log(
    `of which selection change to update received (computed and sent): p50 ${f(median(updates))} ms, p95 ${f(quantile(updates, 0.95))} ms`,
  );
  console.log(`all, in order (ms): ${latencies.map((value) => value.toFixed(0)).join(" ")}`);
  console.log(
    `floor: recompute without a selection change, asked in the power spectrum window, to curve painted: p50 ${f(median(recomputes))} ms, p95 ${f(quantile(recomputes, 0.95))} ms`,
  );
  console.log(
    `anchors: frame interval ${f(frame)} ms; empty event main → power spectrum p50 ${f(median(pings))} ms, p95 ${f(pingP95)} ms (${pings.length} events)`,
  );
  console.log(
    `ratio p95 / frame interval: ${(p95 / frame).toFixed(2)}   (goal p95 ≤ ${GOAL_MS} ms, i.e. ≤ ${(GOAL_MS / frame).toFixed(2)} frames)`,
  );
  console.log(`ratio p95 / empty event p95: ${(p95 / pingP95).toFixed(2)}`);
  console.log(
    `ratio p95 / recompute floor p95: ${(p95 / quantile(recomputes, 0.95)).toFixed(2)}   (the main window's own work of a selection change)`,
  );
} finally {
  await app.quit();
}
