import { describe, expect, it } from "vitest";
import { cacheBudget, type CacheBudgetRule } from "./memory-budget";

const MIB = 1024 * 1024;
const GIB = 1024 * MIB;
const rule: CacheBudgetRule = { fraction: 1 / 32, floorBytes: 64 * MIB, ceilingBytes: 512 * MIB };

describe("cacheBudget", () => {
  it.each([
    { machine: "24 GiB", physical: 24 * GIB, budget: 512 * MIB },
    { machine: "exactly at the ceiling (16 GiB)", physical: 16 * GIB, budget: 512 * MIB },
    { machine: "8 GiB", physical: 8 * GIB, budget: 256 * MIB },
    { machine: "3 GiB", physical: 3 * GIB, budget: 96 * MIB },
    { machine: "1 GiB, below the floor", physical: 1 * GIB, budget: 64 * MIB },
    { machine: "an odd size, rounded down", physical: 100, budget: 64 * MIB },
    { machine: "unknown", physical: null, budget: 512 * MIB },
    { machine: "reported as zero", physical: 0, budget: 512 * MIB },
    { machine: "reported as negative", physical: -1, budget: 512 * MIB },
    { machine: "reported as not a number", physical: Number.NaN, budget: 512 * MIB },
    { machine: "reported as infinite", physical: Number.POSITIVE_INFINITY, budget: 512 * MIB },
  ])("gives $budget bytes on a machine of $machine", ({ physical, budget }) => {
    expect(cacheBudget(physical, rule)).toBe(budget);
  });

  it("gives whole bytes for a fraction that does not divide the machine", () => {
    const budget = cacheBudget(5 * GIB + 7, { ...rule, fraction: 1 / 3, ceilingBytes: 4 * GIB });
    expect(Number.isInteger(budget)).toBe(true);
    expect(budget).toBe(Math.floor((5 * GIB + 7) / 3));
  });
});
