import { describe, expect, it } from "vitest";
import { deferredWorker, type WorkerLike } from "./deferred-worker";

/** A stand-in for a real worker that records what reaches it. */
class RecordingWorker implements WorkerLike {
  readonly posted: unknown[] = [];
  readonly listeners: string[] = [];
  terminated = false;
  postMessage(message: unknown): void {
    this.posted.push(message);
  }
  addEventListener(type: string): void {
    this.listeners.push(type);
  }
  terminate(): void {
    this.terminated = true;
  }
}

function setUp() {
  const created: RecordingWorker[] = [];
  let startSoon: (() => void) | null = null;
  let cancelled = false;
  const worker = deferredWorker(
    () => {
      const fresh = new RecordingWorker();
      created.push(fresh);
      return fresh;
    },
    (start) => {
      startSoon = start;
      return () => {
        cancelled = true;
      };
    },
  );
  return { worker, created, fireSoon: () => startSoon?.(), cancelled: () => cancelled };
}

describe("deferredWorker", () => {
  it("starts nothing until a message is posted, then starts once with the listeners added before", () => {
    const { worker, created } = setUp();
    worker.addEventListener("message", () => undefined);
    worker.addEventListener("error", () => undefined);
    expect(created).toHaveLength(0);
    worker.postMessage({ id: 1 }, []);
    worker.postMessage({ id: 2 }, []);
    worker.addEventListener("messageerror", () => undefined);
    expect(created).toHaveLength(1);
    expect(created[0]?.posted).toEqual([{ id: 1 }, { id: 2 }]);
    expect(created[0]?.listeners).toEqual(["message", "error", "messageerror"]);
  });

  it("starts after the first paint when nothing was posted, and not a second time later", () => {
    const { worker, created, fireSoon } = setUp();
    worker.addEventListener("message", () => undefined);
    fireSoon();
    worker.postMessage("after", []);
    expect(created).toHaveLength(1);
    expect(created[0]?.listeners).toEqual(["message"]);
    expect(created[0]?.posted).toEqual(["after"]);
  });

  it("never starts once terminated, and stops a started one", () => {
    const idle = setUp();
    idle.worker.terminate();
    idle.fireSoon();
    idle.worker.postMessage("late", []);
    expect(idle.created).toHaveLength(0);
    expect(idle.cancelled()).toBe(true);

    const busy = setUp();
    busy.worker.postMessage("work", []);
    busy.worker.terminate();
    expect(busy.created[0]?.terminated).toBe(true);
  });
});
