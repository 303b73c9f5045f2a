// Where a filter runs: short selections on the interface thread, long ones in a worker so the
// window stays responsive. Either way the samples are the same, since both run runSections.

import type { FilterRequest, FilterResponse } from "../../workers/filter-protocol";
import { runSections, type SecondOrderSection } from "./audio-filter";

/** Filters every channel; the arrays handed in may be taken over. */
export type FilterRunner = (
  sections: readonly SecondOrderSection[],
  channels: Float32Array<ArrayBuffer>[],
) => Promise<Float32Array[]>;

/** Above this many samples in all, a filter runs in the worker. */
export const WORKER_THRESHOLD_SAMPLES = 500_000;

export const runOnThisThread: FilterRunner = (sections, channels) =>
  Promise.resolve(channels.map((samples) => runSections(sections, samples)));

function startFilterWorker(): Worker {
  return new Worker(new URL("../../workers/filter-worker.ts", import.meta.url), {
    type: "module",
  });
}

/**
 * A runner that sends long jobs to one lazily started worker (none where workers do not exist).
 * When the worker fails, every pending job is rejected and the next job starts a new worker.
 */
export function createFilterRunner(
  startWorker: (() => Worker) | null = typeof Worker === "undefined" ? null : startFilterWorker,
): FilterRunner {
  let worker: Worker | null = null;
  let nextId = 0;
  const pending = new Map<
    number,
    { resolve(channels: Float32Array[]): void; reject(error: Error): void }
  >();

  function workerInstance(start: () => Worker): Worker {
    if (worker !== null) return worker;
    const started = start();
    started.onmessage = (event: MessageEvent<FilterResponse>) => {
      const job = pending.get(event.data.id);
      if (job === undefined) return;
      pending.delete(event.data.id);
      if ("error" in event.data) job.reject(new Error(event.data.error));
      else job.resolve(event.data.channels);
    };
    started.onerror = (event) => {
      const error = new Error(event.message || "The filter worker failed.");
      for (const job of pending.values()) job.reject(error);
      pending.clear();
      started.terminate();
      worker = null;
    };
    worker = started;
    return started;
  }

  return (sections, channels) => {
    const total = channels.reduce((sum, samples) => sum + samples.length, 0);
    if (total <= WORKER_THRESHOLD_SAMPLES || startWorker === null) {
      return runOnThisThread(sections, channels);
    }
    nextId += 1;
    const request: FilterRequest = { id: nextId, sections, channels };
    return new Promise((resolve, reject) => {
      pending.set(request.id, { resolve, reject });
      workerInstance(startWorker).postMessage(
        request,
        channels.map((samples) => samples.buffer),
      );
    });
  };
}
