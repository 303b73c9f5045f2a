// Dispatches spectrogram requests to a fixed set of workers, each with its map of pending
// requests, and matches replies by id. It does not compute frames or decide what to ask for.
import type { SpectrogramRequest, SpectrogramResponse } from "../workers/spectrogram-protocol";
import type { SpectrogramResult } from "../spectral/spectrogram-frames";
import type { WorkerLike } from "../platform/deferred-worker";

/** One worker as the pool sees it; `connect` is called once with the pool's handlers. */
export interface SpectrogramWorkerPort {
  post(request: SpectrogramRequest, transfer: Transferable[]): void;
  connect(
    onResponse: (response: SpectrogramResponse) => void,
    onError: (error: Error) => void,
  ): void;
}

/** What the planner needs from the pool. */
export interface SpectrogramDispatcher {
  readonly size: number;
  postRequest(
    request: Omit<SpectrogramRequest, "id">,
    transfer: Transferable[],
  ): Promise<SpectrogramResult>;
}

interface PendingRequest {
  resolve: (spectrogram: SpectrogramResult) => void;
  reject: (error: Error) => void;
}

interface PoolEntry {
  readonly port: SpectrogramWorkerPort;
  readonly pending: Map<number, PendingRequest>;
}

export class SpectrogramWorkerPool implements SpectrogramDispatcher {
  private readonly entries: PoolEntry[];
  private nextId = 0;

  constructor(ports: readonly SpectrogramWorkerPort[]) {
    this.entries = ports.map((port) => {
      const entry: PoolEntry = { port, pending: new Map() };
      port.connect(
        (response) => this.complete(entry, response),
        (error) => this.fail(entry, error),
      );
      return entry;
    });
  }

  get size(): number {
    return this.entries.length;
  }

  /** Posts to the worker with the fewest pending requests (the first one on a tie). */
  postRequest(
    request: Omit<SpectrogramRequest, "id">,
    transfer: Transferable[],
  ): Promise<SpectrogramResult> {
    let chosen: PoolEntry | undefined;
    for (const entry of this.entries) {
      if (chosen === undefined || entry.pending.size < chosen.pending.size) chosen = entry;
    }
    if (chosen === undefined) {
      return Promise.reject(new Error("No spectrogram worker is available."));
    }
    const target = chosen;
    const id = this.nextId++;
    return new Promise<SpectrogramResult>((resolve, reject) => {
      target.pending.set(id, { resolve, reject });
      try {
        target.port.post({ ...request, id }, transfer);
      } catch (error) {
        // A message that cannot be posted must not stay counted as pending on that worker.
        target.pending.delete(id);
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    });
  }

  private complete(entry: PoolEntry, response: SpectrogramResponse): void {
    const waiting = entry.pending.get(response.id);
    if (waiting === undefined) return;
    entry.pending.delete(response.id);
    waiting.resolve(response.spectrogram);
  }

  /** A worker error fails everything that worker owed; the worker keeps taking requests. */
  private fail(entry: PoolEntry, error: Error): void {
    const waiting = [...entry.pending.values()];
    entry.pending.clear();
    for (const request of waiting) request.reject(error);
  }
}

/** Adapts a platform worker to the pool's port. */
export function spectrogramWorkerPort(worker: WorkerLike): SpectrogramWorkerPort {
  return {
    post: (request, transfer) => worker.postMessage(request, transfer),
    connect: (onResponse, onError) => {
      worker.addEventListener("message", (event: MessageEvent<SpectrogramResponse>) =>
        onResponse(event.data),
      );
      worker.addEventListener("error", (event: ErrorEvent) =>
        onError(
          event.error instanceof Error
            ? event.error
            : new Error(event.message || "The spectrogram worker failed."),
        ),
      );
      worker.addEventListener("messageerror", () =>
        onError(new Error("A spectrogram worker reply could not be read.")),
      );
    },
  };
}
