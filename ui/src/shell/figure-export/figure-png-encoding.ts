// Encodes a composed figure as PNG in a worker of its own: the pixels are read once on the
// interface thread and transferred; the worker compresses them and is stopped afterwards.
import type { DensityResult } from "../../analysis/figure/figure-density";
import type { FigurePngRequest, FigurePngResponse } from "../../workers/figure-png-protocol";

export function encodePngInWorker(canvas: HTMLCanvasElement, dpi: number): Promise<DensityResult> {
  const context = canvas.getContext("2d");
  if (context === null) {
    return Promise.resolve({ ok: false, error: "The canvas could not be encoded." });
  }
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
  const worker = new Worker(new URL("../../workers/figure-png-worker.ts", import.meta.url), {
    type: "module",
  });
  return new Promise<DensityResult>((resolve) => {
    worker.onmessage = (event: MessageEvent<FigurePngResponse>) => {
      const response = event.data;
      resolve(
        "bytes" in response
          ? { ok: true, bytes: response.bytes }
          : { ok: false, error: response.error },
      );
    };
    worker.onerror = (event) =>
      resolve({ ok: false, error: event.message || "The PNG worker failed." });
    const request: FigurePngRequest = {
      id: 1,
      pixels: data.buffer as ArrayBuffer,
      width: canvas.width,
      height: canvas.height,
      dpi,
    };
    worker.postMessage(request, [request.pixels]);
  }).finally(() => worker.terminate());
}
