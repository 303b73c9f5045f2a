// Starts one spectrogram worker. The worker's module path is known here, beside the worker, so
// that whoever needs a worker asks for one instead of naming its file. The thread itself starts
// at the first request or after the first screen, so that it does not compete with the page's
// start-up.
import { afterFirstPaint, deferredWorker, type WorkerLike } from "../platform/deferred-worker";

export function startSpectrogramWorker(): WorkerLike {
  return deferredWorker(
    () => new Worker(new URL("./spectrogram-worker.ts", import.meta.url), { type: "module" }),
    afterFirstPaint,
  );
}
