// A worker that costs nothing until it is needed: the real one starts at the first message
// posted to it, or once the page has painted its first screen, whichever comes first. Listeners
// added before the start are handed to it. It does not restart a worker that failed.

/** What the page's worker clients use of a worker. */
export interface WorkerLike {
  postMessage(message: unknown, transfer: Transferable[]): void;
  addEventListener<K extends keyof WorkerEventMap>(
    type: K,
    listener: (event: WorkerEventMap[K]) => void,
  ): void;
  terminate(): void;
}

/** Calls `start` some time after the first screen is on the glass; answers how to cancel it. */
export type StartSoon = (start: () => void) => () => void;

/**
 * Two animation frames, then a task: the first frame may be painted before the page's view has
 * rendered anything, the second one holds what the first render drew.
 */
export const afterFirstPaint: StartSoon = (start) => {
  let cancelled = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      if (!cancelled) timer = setTimeout(start, 0);
    }),
  );
  return () => {
    cancelled = true;
    if (timer !== undefined) clearTimeout(timer);
  };
};

export function deferredWorker(create: () => WorkerLike, soon: StartSoon): WorkerLike {
  let worker: WorkerLike | null = null;
  let terminated = false;
  const attach: ((started: WorkerLike) => void)[] = [];
  const started = (): WorkerLike | null => {
    if (worker === null && !terminated) {
      const fresh = create();
      worker = fresh;
      attach.splice(0).forEach((add) => add(fresh));
    }
    return worker;
  };
  const cancelSoon = soon(() => void started());
  return {
    postMessage: (message, transfer) => started()?.postMessage(message, transfer),
    addEventListener: (type, listener) => {
      if (worker !== null) worker.addEventListener(type, listener);
      else attach.push((fresh) => fresh.addEventListener(type, listener));
    },
    terminate: () => {
      terminated = true;
      cancelSoon();
      attach.length = 0;
      worker?.terminate();
    },
  };
}
