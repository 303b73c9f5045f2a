import { afterEach, describe, expect, it, vi } from "vitest";
import { afterFrames } from "./frames-drawn";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("waiting for frames", () => {
  it("resolves on the last of the frames asked for, not before", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) =>
      frames.push(callback),
    );
    let done = false;
    void afterFrames(3, 1000).then(() => (done = true));
    for (let frame = 0; frame < 2; frame += 1) frames.shift()?.(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(false);
    frames.shift()?.(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(true);
  });

  it("resolves at the limit when the window draws no frames", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    vi.stubGlobal("requestAnimationFrame", () => 0);
    let done = false;
    void afterFrames(4, 1000).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(999);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });
});
