// Composes and encodes figures in one worker kept for the page's life, started when the dialog
// first opens so that loading it does not count against the first export. Each panel's picture is
// packed and transferred, not copied, the page getting a turn whenever packing has held it for a
// few milliseconds; only a panel without a picture sends its on-screen drawing, as a bitmap. The
// worker gets the figure only once the page has drawn a few frames since Save, so that the busy
// state is on screen before the worker takes a processor for seconds.
import type { EncodeResult } from "../../analysis/figure/encode-figure";
import {
  packPicture,
  type FigureRequest,
  type FigureResponse,
  type FigureWorkerPanel,
} from "../../workers/figure-protocol";
import { afterFrames } from "../../platform/frames-drawn";
import type { ExportImage, FigureJob } from "./figure-export";

type Pending = (result: EncodeResult) => void;

let worker: Worker | null = null;
let nextId = 1;
const pending = new Map<number, Pending>();

function figureWorker(): Worker {
  if (worker !== null) return worker;
  const started = new Worker(new URL("../../workers/figure-worker.ts", import.meta.url), {
    type: "module",
  });
  started.onmessage = (event: MessageEvent<FigureResponse>) => {
    const response = event.data;
    const resolve = pending.get(response.id);
    pending.delete(response.id);
    resolve?.(
      "bytes" in response
        ? { ok: true, bytes: response.bytes }
        : { ok: false, error: response.error },
    );
  };
  // A failed worker fails every figure it holds; the next export starts a new one.
  started.onerror = (event) => {
    const error = event.message || "The figure worker failed.";
    for (const resolve of pending.values()) resolve({ ok: false, error });
    pending.clear();
    started.terminate();
    if (worker === started) worker = null;
  };
  worker = started;
  return started;
}

/** Starts the worker ahead of a figure, so that loading it overlaps other work. */
export function prepareFigureWorker(): void {
  figureWorker();
}

/** Longest stretch that packing holds the interface thread before it lets a frame be drawn. */
const PACKING_SLICE_MS = 8;

/** A pause that yields to the page once the current slice of packing has run its time. */
function slicedPause(): () => Promise<void> {
  let sliceStarted = performance.now();
  return async () => {
    if (performance.now() - sliceStarted < PACKING_SLICE_MS) return;
    await new Promise((resolve) => setTimeout(resolve, 0));
    sliceStarted = performance.now();
  };
}

/**
 * Frames the page draws after Save before the worker starts. A frame still being painted and
 * composited when the worker starts is starved of processor time and stays off screen for
 * hundreds of milliseconds; the busy state takes a few frames to be drawn on a loaded machine.
 * A window that is hidden draws no frames at all, so the wait is bounded.
 */
const FRAMES_BEFORE_WORKER = 4;
const FRAME_WAIT_LIMIT_MS = 1000;

export async function composeFigureInWorker(job: FigureJob<ExportImage>): Promise<EncodeResult> {
  const transfer: Transferable[] = [];
  const panels: FigureWorkerPanel[] = [];
  await afterFrames(FRAMES_BEFORE_WORKER, FRAME_WAIT_LIMIT_MS);
  const pause = slicedPause();
  for (const { drawing, picture, ...panel } of job.panels) {
    if (picture === null) {
      const bitmap = await createImageBitmap(drawing);
      transfer.push(bitmap);
      panels.push({ ...panel, drawing: bitmap, picture: null });
    } else {
      await pause();
      const packed = await packPicture(picture, pause);
      transfer.push(...packed.transfer);
      panels.push({ ...panel, drawing: null, picture: packed.picture });
    }
  }
  const target = figureWorker();
  const id = nextId;
  nextId += 1;
  const request: FigureRequest = {
    id,
    panels,
    width: job.width,
    height: job.height,
    showTitle: job.showTitle,
    format: job.format,
    dpi: job.dpi,
  };
  return new Promise<EncodeResult>((resolve) => {
    pending.set(id, resolve);
    target.postMessage(request, transfer);
  });
}
