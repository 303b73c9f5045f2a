import { describe, expect, it } from "vitest";
import { OneJobAtATime } from "./one-job-at-a-time";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("OneJobAtATime", () => {
  // Job "a" runs first and is held until the test ends it; "b" and "c" are asked meanwhile (both
  // wanted when asked, `wanted` from then on) and answer their own name at once when they run.
  it.each([
    {
      name: "runs the jobs asked meanwhile in order once the first ends",
      wanted: ["b", "c"],
      firstFails: false,
      started: ["a", "b", "c"],
      results: ["b", "c"],
    },
    {
      name: "skips a job no longer wanted at its turn",
      wanted: ["c"],
      firstFails: false,
      started: ["a", "c"],
      results: [null, "c"],
    },
    {
      name: "hands the turn on after a failed job",
      wanted: ["b", "c"],
      firstFails: true,
      started: ["a", "b", "c"],
      results: ["b", "c"],
    },
    {
      name: "runs nothing more when nothing is wanted",
      wanted: [],
      firstFails: false,
      started: ["a"],
      results: [null, null],
    },
  ])("$name", async ({ wanted, firstFails, started, results }) => {
    const queue = new OneJobAtATime();
    const log: string[] = [];
    let wantedNow = ["b", "c"];
    let endFirst: (fail: boolean) => void = () => undefined;
    const first = queue.run(
      () => true,
      () => {
        log.push("a");
        return new Promise<string>((resolve, reject) => {
          endFirst = (fail) => (fail ? reject(new Error("a failed")) : resolve("a"));
        });
      },
    );
    const later = ["b", "c"].map((name) =>
      queue.run(
        () => wantedNow.includes(name),
        () => {
          log.push(name);
          return Promise.resolve(name);
        },
      ),
    );
    await settle();
    expect(log).toEqual(["a"]);

    wantedNow = wanted;
    endFirst(firstFails);
    if (firstFails) await expect(first).rejects.toThrow("a failed");
    else await expect(first).resolves.toBe("a");
    expect(await Promise.all(later)).toEqual(results);
    expect(log).toEqual(started);
  });

  it("starts a job in the same task when nothing runs or waits, and again once all ended", async () => {
    const queue = new OneJobAtATime();
    const log: string[] = [];
    const job = (name: string) => () => {
      log.push(name);
      return Promise.resolve(name);
    };
    const first = queue.run(() => true, job("a"));
    expect(log).toEqual(["a"]);
    const second = queue.run(() => true, job("b"));
    expect(log).toEqual(["a"]);
    expect(await Promise.all([first, second])).toEqual(["a", "b"]);
    await settle();
    void queue.run(() => true, job("c"));
    expect(log).toEqual(["a", "b", "c"]);
  });
});
