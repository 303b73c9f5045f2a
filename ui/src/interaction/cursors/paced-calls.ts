// Passes on a value that changes once per display frame at most once per interval, and always
// passes on the last change: readouts people read need no more. It keeps no value itself; the
// call reads the latest one when it runs.

export interface PaceClock {
  now(): number;
  later(call: () => void, delayMs: number): () => void;
}

export interface PacedCalls {
  /** Something changed: call now when the interval has passed, else once it has. */
  notify(): void;
  cancel(): void;
}

export function pacedCalls(intervalMs: number, call: () => void, clock: PaceClock): PacedCalls {
  let lastCall = Number.NEGATIVE_INFINITY;
  let cancelPending: (() => void) | null = null;
  const run = () => {
    cancelPending = null;
    lastCall = clock.now();
    call();
  };
  return {
    notify() {
      if (cancelPending !== null) return;
      const wait = lastCall + intervalMs - clock.now();
      if (wait <= 0) run();
      else cancelPending = clock.later(run, wait);
    },
    cancel() {
      cancelPending?.();
      cancelPending = null;
    },
  };
}

export const BROWSER_PACE_CLOCK: PaceClock = {
  now: () => performance.now(),
  later: (call, delayMs) => {
    const handle = setTimeout(call, delayMs);
    return () => clearTimeout(handle);
  },
};
