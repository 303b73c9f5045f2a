// The spectrogram worker pool of a page: half the logical processors, at least one worker.
// Stopping the pool fails the requests still owed, so the shared tile cache does not keep
// waiting for them. What a worker computes is the worker's business.

import { startSpectrogramWorker } from "../../workers/start-spectrogram-worker";
import { spectrogramPoolSize } from "../spectrogram-plan";
import {
  SpectrogramWorkerPool,
  spectrogramWorkerPort,
  type SpectrogramWorkerPort,
} from "../spectrogram-worker-pool";

export function createSpectrogramWorkers(): { pool: SpectrogramWorkerPool; terminate(): void } {
  const stops: (() => void)[] = [];
  const ports: SpectrogramWorkerPort[] = Array.from(
    { length: spectrogramPoolSize(navigator.hardwareConcurrency) },
    () => {
      const worker = startSpectrogramWorker();
      const port = spectrogramWorkerPort(worker);
      return {
        post: port.post,
        connect: (onResponse, onError) => {
          port.connect(onResponse, onError);
          stops.push(() => {
            worker.terminate();
            onError(new Error("The spectrogram workers were stopped."));
          });
        },
      };
    },
  );
  return {
    pool: new SpectrogramWorkerPool(ports),
    terminate: () => stops.forEach((stop) => stop()),
  };
}
