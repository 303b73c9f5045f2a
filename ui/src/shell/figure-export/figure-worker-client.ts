// Composes and encodes figures in one worker kept for the page's life, started when the dialog
// first opens so that loading it does not count against the first export. Each panel's picture is
// packed and transferred, not copied; only a panel without one sends its on-screen drawing, as a
// bitmap.
import type { EncodeResult } from "../../analysis/figure/encode-figure";
import {
  packPicture,
  type FigureRequest,
  type FigureResponse,
  type FigureWorkerPanel,
} from "../../workers/figure-protocol";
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

export async function composeFigureInWorker(job: FigureJob<ExportImage>): Promise<EncodeResult> {
  const transfer: Transferable[] = [];
  const panels: FigureWorkerPanel[] = await Promise.all(
    job.panels.map(async ({ drawing, picture, ...panel }) => {
      if (picture === null) {
        const bitmap = await createImageBitmap(drawing);
        transfer.push(bitmap);
        return { ...panel, drawing: bitmap, picture: null };
      }
      const packed = packPicture(picture);
      transfer.push(...packed.transfer);
      return { ...panel, drawing: null, picture: packed.picture };
    }),
  );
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
