// Runs inside the real web view: mounts one panel's cursor overlay over a 1400 × 500 area (a
// canvas below it that nothing redraws), drags across it with pointer events sent every 8 ms,
// as a 125 Hz mouse would, and times each move until the overlay's DOM shows it. The anchor is
// the display frame interval measured in the same page.

import { createRoot } from "react-dom/client";
import { createDisplayFormatters } from "../../ui/src/analysis/interpretation";
import { formatClock, formatFrequency } from "../../ui/src/i18n/formatters";
import { LocalizationProvider } from "../../ui/src/i18n/localization-context";
import { CursorOverlay } from "../../ui/src/interaction/cursors/cursor-overlay";
import { createCursorStore } from "../../ui/src/interaction/cursors/cursor-store";
import { MeasurementBar } from "../../ui/src/interaction/cursors/measurement-bar";

const WIDTH = 1400;
const HEIGHT = 500;
const MOVE_INTERVAL_MS = 8;

function quantile(values: number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function frameInterval(frames: number): Promise<number> {
  const stamps: number[] = [];
  for (let frame = 0; frame <= frames; frame += 1) stamps.push(await nextFrame());
  return quantile(
    stamps.slice(1).map((stamp, index) => stamp - stamps[index]),
    0.5,
  );
}

export async function measureCursorDrag(moves: number, mode: "navigate" | "measure") {
  const host = document.createElement("div");
  host.style.cssText = `position:fixed;left:0;top:0;width:${WIDTH}px;height:${HEIGHT + 40}px;z-index:9999;background:#000`;
  const area = document.createElement("div");
  area.style.cssText = `position:absolute;left:0;top:0;width:${WIDTH}px;height:${HEIGHT}px`;
  const canvas = document.createElement("canvas");
  canvas.width = WIDTH;
  canvas.height = HEIGHT;
  area.appendChild(canvas);
  const bar = document.createElement("div");
  bar.style.cssText = `position:absolute;left:0;top:${HEIGHT}px;width:${WIDTH}px`;
  host.append(area, bar);
  document.body.appendChild(host);
  let canvasWrites = 0;
  const context = canvas.getContext("2d");
  if (context !== null) {
    const put = context.putImageData.bind(context);
    context.putImageData = (...args: Parameters<typeof put>) => {
      canvasWrites += 1;
      put(...args);
    };
  }

  const viewport = {
    start: 0,
    duration: 10,
    frequencyMin: 0,
    frequencyMax: 192_000,
  };
  const display = createDisplayFormatters(1, formatClock, formatFrequency);
  const frameStarts: number[] = [];
  const frames = {
    request: (callback: () => void) =>
      requestAnimationFrame(() => {
        frameStarts.push(performance.now());
        callback();
      }),
    cancel: (handle: number) => cancelAnimationFrame(handle),
  };
  const store = createCursorStore(
    {
      context: () => ({ heterodyneListening: false, powerSpectrumOpen: false }),
      seek: () => undefined,
      selectPowerSpectrumInterval: () => undefined,
      tuneHeterodyne: () => undefined,
      dispatchViewport: () => undefined,
    },
    frames,
  );
  store.selectMode(mode);
  const overlayRoot = createRoot(area.appendChild(document.createElement("div")));
  const barRoot = createRoot(bar);
  overlayRoot.render(
    <LocalizationProvider language="en">
      <CursorOverlay
        store={store}
        graph="spectrogram"
        channel={0}
        viewport={viewport}
        display={display}
        playbackTime={0}
        showPlaybackMarker={false}
      />
    </LocalizationProvider>,
  );
  barRoot.render(
    <LocalizationProvider language="en">
      <MeasurementBar
        store={store}
        display={display}
        playbackTime={0}
        documentDuration={10}
        heterodyneFrequency={null}
      />
    </LocalizationProvider>,
  );
  await nextFrame();
  await nextFrame();
  const layer = area.querySelector(".cursor-overlay");
  if (layer === null) throw new Error("the cursor overlay did not mount");

  const interval = await frameInterval(60);
  const sentAt: number[] = [];
  const shownAt: number[] = [];
  const handlerMs: number[] = [];
  const observer = new MutationObserver(() => {
    const now = performance.now();
    while (shownAt.length < sentAt.length) shownAt.push(now);
  });
  observer.observe(host, {
    subtree: true,
    childList: true,
    attributes: true,
    characterData: true,
  });
  const send = (type: string, x: number, y: number) => {
    const event = new PointerEvent(type, {
      bubbles: true,
      pointerId: 1,
      button: type === "pointermove" ? -1 : 0,
      buttons: type === "pointerup" ? 0 : 1,
      clientX: x,
      clientY: y,
      isPrimary: true,
    });
    layer.dispatchEvent(event);
  };
  send("pointerdown", 100, 100);
  await nextFrame();
  for (let move = 0; move < moves; move += 1) {
    const x = 100 + ((move * 7) % (WIDTH - 200));
    const y = 100 + ((move * 3) % (HEIGHT - 200));
    const started = performance.now();
    sentAt.push(started);
    send("pointermove", x, y);
    handlerMs.push(performance.now() - started);
    await pause(MOVE_INTERVAL_MS);
  }
  await nextFrame();
  await nextFrame();
  observer.disconnect();
  send("pointerup", 1300, 400);
  const latencies = sentAt.map((sent, index) => (shownAt[index] ?? Number.NaN) - sent);
  overlayRoot.unmount();
  barRoot.unmount();
  host.remove();
  return {
    moves,
    shown: latencies.filter((value) => Number.isFinite(value)).length,
    frameIntervalMs: interval,
    latencyP50Ms: quantile(latencies, 0.5),
    latencyP95Ms: quantile(latencies, 0.95),
    latencyMaxMs: quantile(latencies, 1),
    handlerP95Ms: quantile(handlerMs, 0.95),
    canvasWrites,
    commitFrames: frameStarts.length,
    framesGapP95Ms: quantile(
      frameStarts.slice(1).map((start, index) => start - frameStarts[index]),
      0.95,
    ),
  };
}

(window as unknown as { __cursorDragBench: typeof measureCursorDrag }).__cursorDragBench =
  measureCursorDrag;
