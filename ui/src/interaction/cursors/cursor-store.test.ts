import { describe, expect, it, vi } from "vitest";
import { createCursorStore, type CursorHost, type FrameScheduler } from "./cursor-store";
import { TEST_VIEW, pointerAt } from "./cursor-test-support";

/** Frames that run only when the test says so. */
class ManualFrames implements FrameScheduler {
  private callbacks = new Map<number, () => void>();
  private next = 1;
  request(callback: () => void): number {
    this.callbacks.set(this.next, callback);
    return this.next++;
  }
  cancel(handle: number): void {
    this.callbacks.delete(handle);
  }
  get waiting(): number {
    return this.callbacks.size;
  }
  runFrame(): void {
    const due = [...this.callbacks.values()];
    this.callbacks.clear();
    for (const callback of due) callback();
  }
}

function setUp(powerSpectrumOpen = false) {
  const host = {
    context: () => ({ heterodyneListening: false, powerSpectrumOpen }),
    seek: vi.fn(),
    selectPowerSpectrumInterval: vi.fn(),
    tuneHeterodyne: vi.fn(),
    dispatchViewport: vi.fn(),
  } satisfies CursorHost;
  const frames = new ManualFrames();
  const store = createCursorStore(host, frames);
  const commits = vi.fn();
  store.subscribe(commits);
  return { host, frames, store, commits };
}

describe("cursor store", () => {
  it("commits a burst of pointer moves once, at the next frame, with the newest position", () => {
    const { frames, store, commits } = setUp();
    store.pointerDown(pointerAt(100, 10));
    commits.mockClear();
    for (const x of [150, 200, 250, 300]) store.pointerMove(pointerAt(x, 10));
    expect(commits).not.toHaveBeenCalled();
    expect(frames.waiting).toBe(1);
    frames.runFrame();
    expect(commits).toHaveBeenCalledTimes(1);
    expect(store.getSnapshot().drag?.currentX).toBe(300);
  });

  it("a release right after moves includes them and cancels the waiting frame", () => {
    const { frames, store, commits } = setUp();
    store.pointerDown(pointerAt(100, 10));
    store.pointerMove(pointerAt(400, 10));
    store.pointerUp(pointerAt(400, 10), TEST_VIEW);
    expect(frames.waiting).toBe(0);
    expect(store.getSnapshot().temporalSelection?.start).toBeCloseTo(3, 9);
    expect(store.getSnapshot().hoverPoint?.time).toBeCloseTo(6, 9);
    commits.mockClear();
    frames.runFrame();
    expect(commits).not.toHaveBeenCalled();
  });

  it("hands effects to the host: a click seeks, zoom to selection moves the view", () => {
    const { host, store } = setUp();
    store.graphClick(pointerAt(500, 10));
    expect(host.seek).toHaveBeenCalledWith(7);
    store.dispatchSelection({ type: "set-range", selection: { start: 3, end: 4, channel: null } });
    store.zoomTemporalSelection();
    expect(host.dispatchViewport).toHaveBeenCalledWith([
      { type: "set-start", start: 3 },
      { type: "set-duration", duration: 1 },
    ]);
    expect(store.getSnapshot().temporalSelection).toBeNull();
  });

  it("asks the power spectrum for an interval when its window is open", () => {
    const { host, store } = setUp(true);
    store.graphClick(pointerAt(500, 10, { channel: 1 }));
    expect(host.selectPowerSpectrumInterval).toHaveBeenCalledWith(7, 1);
    expect(host.seek).toHaveBeenCalledWith(7);
  });

  it("stops telling a listener once it unsubscribes", () => {
    const { store } = setUp();
    const listener = vi.fn();
    const unsubscribe = store.subscribe(listener);
    store.selectMode("measure");
    unsubscribe();
    store.selectMode("navigate");
    expect(listener).toHaveBeenCalledTimes(1);
  });
});
