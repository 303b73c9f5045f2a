import { describe, expect, it } from "vitest";
import { framePacedDrawing } from "./frame-paced-drawing";

/** A test double of the animation frames: callbacks run only when the test ends a frame. */
function manualFrames() {
  const waiting = new Map<number, () => void>();
  let next = 1;
  return {
    request(callback: () => void) {
      waiting.set(next, callback);
      return next++;
    },
    cancel(handle: number) {
      waiting.delete(handle);
    },
    frame() {
      const due = [...waiting.values()];
      waiting.clear();
      due.forEach((callback) => callback());
    },
    get waiting() {
      return waiting.size;
    },
  };
}

type Step = "request" | "frame" | "cancel";

describe("framePacedDrawing", () => {
  // Each row: the steps, and the number of drawings made after each step.
  it.each<[string, Step[], number[]]>([
    ["the first request draws at once", ["request"], [1]],
    [
      "requests within one frame draw once at once and once when the frame begins",
      ["request", "request", "request", "frame"],
      [1, 1, 1, 2],
    ],
    ["a frame with nothing due draws nothing", ["request", "frame", "frame"], [1, 1, 1]],
    [
      "after a quiet frame the next request draws at once again",
      ["request", "frame", "request"],
      [1, 1, 2],
    ],
    [
      "a drawing made in a frame holds the following requests to the next frame",
      ["request", "request", "frame", "request", "frame"],
      [1, 1, 2, 2, 3],
    ],
    ["a cancelled drawing is not made", ["request", "request", "cancel", "frame"], [1, 1, 1, 1]],
    ["a request after a cancel draws at once", ["request", "cancel", "request"], [1, 1, 2]],
  ])("%s", (_name, steps, expected) => {
    const frames = manualFrames();
    let drawings = 0;
    const pacer = framePacedDrawing(() => (drawings += 1), frames);
    const seen = steps.map((step) => {
      if (step === "request") pacer.request();
      else if (step === "frame") frames.frame();
      else pacer.cancel();
      return drawings;
    });
    expect(seen).toEqual(expected);
  });

  it("leaves no frame waiting once nothing is due", () => {
    const frames = manualFrames();
    const pacer = framePacedDrawing(() => undefined, frames);
    pacer.request();
    frames.frame();
    expect(frames.waiting).toBe(0);
    pacer.request();
    pacer.cancel();
    expect(frames.waiting).toBe(0);
  });
});
