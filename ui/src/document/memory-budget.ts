// How many bytes a cache may hold on this machine: a fraction of its physical memory, between
// the cache's floor and its ceiling. It never asks the machine; the caller brings the figure.

export interface CacheBudgetRule {
  /** The share of physical memory the cache may take. */
  readonly fraction: number;
  /** Enough for the cache to do its job at all, even on a small machine. */
  readonly floorBytes: number;
  /** What the cache needs at most; a larger machine gains nothing beyond it. */
  readonly ceilingBytes: number;
}

/** The budget for a machine of `physicalBytes`; an unknown figure leaves the ceiling. */
export function cacheBudget(physicalBytes: number | null, rule: CacheBudgetRule): number {
  if (physicalBytes === null || !Number.isFinite(physicalBytes) || physicalBytes <= 0) {
    return rule.ceilingBytes;
  }
  const share = Math.floor(physicalBytes * rule.fraction);
  return Math.min(rule.ceilingBytes, Math.max(rule.floorBytes, share));
}
