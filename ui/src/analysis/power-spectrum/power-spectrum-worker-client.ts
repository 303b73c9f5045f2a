// The main window's side of the power spectrum worker: numbers each request, hands the samples'
// memory over with it and matches answers by id. A worker error, or an answer carrying one,
// rejects the requests concerned; nothing is retried here.

import type {
  PowerSpectrumPoint,
  PowerSpectrumRequest,
  PowerSpectrumResponse,
} from "./power-spectrum-types";
import type { WorkerLike } from "../../platform/deferred-worker";

/** One worker as the client sees it; `connect` is called once with the client's handlers. */
export interface PowerSpectrumWorkerPort {
  post(request: PowerSpectrumRequest, transfer: Transferable[]): void;
  connect(
    onResponse: (response: PowerSpectrumResponse) => void,
    onError: (error: Error) => void,
  ): void;
}

export type PowerSpectrumJob = Omit<PowerSpectrumRequest, "id">;

interface Pending {
  resolve(values: readonly PowerSpectrumPoint[]): void;
  reject(error: Error): void;
}

export class PowerSpectrumWorkerClient {
  private readonly pending = new Map<number, Pending>();
  private nextId = 0;

  constructor(private readonly port: PowerSpectrumWorkerPort) {
    port.connect(
      (response) => this.complete(response),
      (error) => this.failAll(error),
    );
  }

  /** The curve of the job's samples; their memory goes to the worker. */
  compute(job: PowerSpectrumJob): Promise<readonly PowerSpectrumPoint[]> {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      try {
        this.port.post({ ...job, id }, [job.samples.buffer]);
      } catch (error) {
        this.pending.delete(id);
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    });
  }

  /** Fails every request still waiting, e.g. when the worker is stopped. */
  failAll(error: Error): void {
    const waiting = [...this.pending.values()];
    this.pending.clear();
    for (const request of waiting) request.reject(error);
  }

  private complete(response: PowerSpectrumResponse): void {
    const waiting = this.pending.get(response.id);
    if (waiting === undefined) return;
    this.pending.delete(response.id);
    if ("error" in response) waiting.reject(new Error(response.error));
    else waiting.resolve(response.values);
  }
}

/** Adapts a platform worker to the client's port. */
export function powerSpectrumWorkerPort(worker: WorkerLike): PowerSpectrumWorkerPort {
  return {
    post: (request, transfer) => worker.postMessage(request, transfer),
    connect: (onResponse, onError) => {
      worker.addEventListener("message", (event: MessageEvent<PowerSpectrumResponse>) =>
        onResponse(event.data),
      );
      worker.addEventListener("error", (event: ErrorEvent) =>
        onError(
          event.error instanceof Error
            ? event.error
            : new Error(event.message || "The power spectrum worker failed."),
        ),
      );
      worker.addEventListener("messageerror", () =>
        onError(new Error("A power spectrum worker reply could not be read.")),
      );
    },
  };
}
