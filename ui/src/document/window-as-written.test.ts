import { describe, expect, it } from "vitest";
import { PCM16_FORMAT } from "./wav-codec";
import { windowAsWritten, type FrameStretch } from "./window-as-written";

// 0.3 has no 16-bit code: written and read back it becomes 9830 / 32768, one step lower.
const HELD = 0.3;
const WRITTEN = 9830 / 32768;

describe("windowAsWritten", () => {
  // The window holds frames [100, 110) of the saved file, in two channels.
  const window = [new Float32Array(10).fill(HELD), new Float32Array(10).fill(-HELD)];

  it.each<[string, FrameStretch[], string]>([
    ["no stretch copied as stored", [], "wwwwwwwwww"],
    ["one stretch around the whole window", [{ start: 0, end: 500 }], "hhhhhhhhhh"],
    ["stretches that end inside it", [{ start: 50, end: 103 }], "hhhwwwwwww"],
    [
      "unsorted stretches with a gap between them",
      [
        { start: 108, end: 200 },
        { start: 90, end: 104 },
      ],
      "hhhhwwwwhh",
    ],
    [
      "stretches that touch",
      [
        { start: 105, end: 110 },
        { start: 100, end: 105 },
      ],
      "hhhhhhhhhh",
    ],
    ["a stretch beyond the window", [{ start: 110, end: 300 }], "wwwwwwwwww"],
  ])("%s: keeps the stored frames and re-encodes the rest", (_, asStored, expected) => {
    const result = windowAsWritten(window, 100, PCM16_FORMAT, asStored);
    const pattern = (samples: Float32Array, sign: number) =>
      Array.from(samples, (v) =>
        v === Math.fround(sign * HELD) ? "h" : v === sign * WRITTEN ? "w" : "?",
      ).join("");
    expect([pattern(result[0], 1), pattern(result[1], -1)]).toEqual([expected, expected]);
    // The held window is a value: re-encoding never changes it in place.
    expect(window[0].every((v) => v === Math.fround(HELD))).toBe(true);
  });

  it("answers the held arrays themselves when nothing needs re-encoding", () => {
    expect(windowAsWritten(window, 100, PCM16_FORMAT, [{ start: 100, end: 110 }])).toBe(window);
  });
});
