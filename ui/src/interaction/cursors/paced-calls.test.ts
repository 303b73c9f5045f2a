import { describe, expect, it } from "vitest";
import { pacedCalls, type PaceClock } from "./paced-calls";

/** A clock whose time the test moves; due calls run as it passes them. */
function manualClock() {
  let now = 0;
  let pending: { at: number; call: () => void }[] = [];
  const clock: PaceClock = {
    now: () => now,
    later(call, delayMs) {
      const entry = { at: now + delayMs, call };
      pending.push(entry);
      return () => (pending = pending.filter((each) => each !== entry));
    },
  };
  const advanceTo = (time: number) => {
    now = time;
    const due = pending.filter((each) => each.at <= time);
    pending = pending.filter((each) => each.at > time);
    for (const each of due) each.call();
  };
  return { clock, advanceTo };
}

describe("paced calls", () => {
  it("calls at once, then at most once per interval, and always after the last change", () => {
    const { clock, advanceTo } = manualClock();
    const calls: number[] = [];
    const paced = pacedCalls(200, () => calls.push(clock.now()), clock);
    paced.notify();
    for (const time of [16, 33, 50, 150]) {
      advanceTo(time);
      paced.notify();
    }
    expect(calls).toEqual([0]);
    advanceTo(200);
    expect(calls).toEqual([0, 200]);
    advanceTo(450);
    paced.notify();
    expect(calls).toEqual([0, 200, 450]);
  });

  it("makes no call after it is cancelled", () => {
    const { clock, advanceTo } = manualClock();
    let calls = 0;
    const paced = pacedCalls(200, () => (calls += 1), clock);
    paced.notify();
    advanceTo(10);
    paced.notify();
    paced.cancel();
    advanceTo(1000);
    expect(calls).toBe(1);
  });
});
