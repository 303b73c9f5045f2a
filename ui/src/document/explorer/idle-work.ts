// Work done in the page's idle time, slice by slice, so that it never holds up a frame or a key:
// the explorer builds a new tree's search index this way. It decides nothing about the work.

/** One slice: works while `timeLeft()` is true and answers whether the whole work is done. */
export type IdleSlice = (timeLeft: () => boolean) => boolean;

/** Runs `slice` in idle time until it answers true; the returned function stops it. */
export type IdleRunner = (slice: IdleSlice) => () => void;

/** Where idle callbacks are missing, a slice of this length runs after a zero timeout. */
const FALLBACK_SLICE_MS = 8;

export const browserIdle: IdleRunner = (slice) => {
  let stopped = false;
  let cancel = () => {};
  const next = () => {
    if (stopped) return;
    if (typeof requestIdleCallback === "function") {
      const handle = requestIdleCallback((deadline) => {
        if (!slice(() => deadline.timeRemaining() > 0)) next();
      });
      cancel = () => cancelIdleCallback(handle);
    } else {
      const handle = setTimeout(() => {
        const end = performance.now() + FALLBACK_SLICE_MS;
        if (!slice(() => performance.now() < end)) next();
      }, 0);
      cancel = () => clearTimeout(handle);
    }
  };
  next();
  return () => {
    stopped = true;
    cancel();
  };
};
