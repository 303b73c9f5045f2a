import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { makeWindow } from "./window";

const PYTHON = "/usr/bin/python3";

describe("makeWindow", () => {
  // Five points put n at the ends, the quarter points and the centre, where every window has a
  // value easy to state.
  it.each([
    ["hann", [0, 0.5, 1, 0.5, 0]],
    ["hamming", [0.08, 0.54, 1, 0.54, 0.08]],
    ["blackman", [0, 0.34, 1, 0.34, 0]],
    ["cosine", [0, Math.SQRT1_2, 1, Math.SQRT1_2, 0]],
    ["parzen", [0, 0.25, 1, 0.25, 0]],
    ["rectangular", [1, 1, 1, 1, 1]],
    ["no-such-window", [1, 1, 1, 1, 1]],
  ])("%s over 5 points", (kind, expected) => {
    const window = makeWindow(kind, 5);
    expect(window).toBeInstanceOf(Float32Array);
    Array.from(window).forEach((value, n) => expect(value).toBeCloseTo(expected[n], 7));
  });

  it("is a cubic, not a triangle, in the Parzen case", () => {
    // N = 9: u = 1/4 at n = 3 gives 1 − 6/16 + 6/64; u = 3/4 at n = 1 gives 2/64.
    const window = makeWindow("parzen", 9);
    expect(window[3]).toBe(Math.fround(1 - 6 / 16 + 6 / 64));
    expect(window[1]).toBe(Math.fround(2 / 64));
  });

  it.each(["hann", "hamming", "blackman", "cosine", "parzen", "rectangular"])(
    "%s has the single coefficient 1 for N = 1, and nothing for N = 0",
    (kind) => {
      expect(Array.from(makeWindow(kind, 1))).toEqual([1]);
      expect(makeWindow(kind, 0)).toHaveLength(0);
    },
  );

  it("does not take inherited object keys for window names", () => {
    expect(Array.from(makeWindow("constructor", 3))).toEqual([1, 1, 1]);
  });

  it("matches NumPy's symmetric windows, rounded to single precision", () => {
    const reference = JSON.parse(
      execFileSync(
        PYTHON,
        [
          "-c",
          `import json, numpy as np
print(json.dumps({k: [float(v) for v in f(512).astype(np.float32)]
  for k, f in (("hann", np.hanning), ("hamming", np.hamming), ("blackman", np.blackman))}))`,
        ],
        { encoding: "utf8" },
      ),
    ) as Record<string, number[]>;
    for (const [kind, expected] of Object.entries(reference)) {
      const window = makeWindow(kind, 512);
      const worst = Math.max(...expected.map((value, n) => Math.abs(window[n] - value)));
      // One single-precision step at most (libm and V8 may round a cosine differently).
      expect(worst, kind).toBeLessThanOrEqual(2 ** -24);
    }
  });
});
