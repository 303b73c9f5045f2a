// Starts one spectrogram worker. The worker's module path is known here, beside the worker, so
// that whoever needs a worker asks for one instead of naming its file.

export function startSpectrogramWorker(): Worker {
  return new Worker(new URL("./spectrogram-worker.ts", import.meta.url), { type: "module" });
}
