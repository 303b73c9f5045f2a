// The main window's side of the power spectrum worker: numbers each request, hands the samples'
// memory over with it, matches answers by id and asks the worker to drop a computation no longer
// wanted. A worker error, or an answer carrying one, rejects the requests concerned; nothing is
// retried here.

import type {
  PowerSpectrumMessage,
  PowerSpectrumPoint,
  PowerSpectrumRequest,
  PowerSpectrumResponse,
} from "./power-spectrum-types";
import type { WorkerLike } from "../../platform/deferred-worker";

/** One worker as the client sees it; `connect` is called once with the client's handlers. */
export interface PowerSpectrumWorkerPort {
  post(message: PowerSpectrumMessage, transfer: Transferable[]): void;
  connect(
    onResponse: (response: PowerSpectrumResponse) => void,
    onError: (error: Error) => void,
  ): void;
}

export type PowerSpectrumJob = Omit<PowerSpectrumRequest, "id">;

interface Pending {
  resolve(values: readonly PowerSpectrumPoint[] | null): void;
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

  /** The curve of the job's samples (null when it was cancelled); their memory goes to the worker. */
  compute(job: PowerSpectrumJob): Promise<readonly PowerSpectrumPoint[] | null> {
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

  /** Asks the worker to drop the computation it is running; nothing is sent while it is idle. */
  cancelRunning(): void {
    if (this.pending.size > 0) this.port.post({ cancel: true }, []);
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
    else if ("cancelled" in response) waiting.resolve(null);
    else waiting.resolve(response.values);
  }
}

/** Adapts a platform worker to the client's port. */
export function powerSpectrumWorkerPort(worker: WorkerLike): PowerSpectrumWorkerPort {
  return {
    post: (message, transfer) => worker.postMessage(message, transfer),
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
