import { describe, expect, it } from "vitest";
import { DecibelConverter, toDecibels } from "./decibels";

describe("toDecibels", () => {
  it.each([
    [0, -120], // −160 dB, raised to the floor
    [1e-7, -120],
    [0.5, Math.fround(20 * Math.log10(0.5 + 1e-8))],
    [1, Math.fround(20 * Math.log10(1 + 1e-8))],
    [1e-6 - 1e-8, -120], // exactly 20·log10(1e-6) = −120
    [2e-6, Math.fround(20 * Math.log10(2e-6 + 1e-8))],
    [Number.NaN, -120],
    [Number.POSITIVE_INFINITY, Number.POSITIVE_INFINITY],
  ])("%d gives %d dB", (magnitude, expected) => {
    expect(toDecibels(magnitude)).toBe(expected);
  });

  it("gives about −6 dB for half full scale", () => {
    expect(toDecibels(0.5)).toBeCloseTo(-6.0206, 4);
  });
});

describe("DecibelConverter", () => {
  it("matches toDecibels from the floor to far above full scale", () => {
    // Log-spaced magnitudes over 18 decades, every mantissa table slot visited many times,
    // plus the values that leave the table path.
    const magnitudes: number[] = [0, Number.NaN, Number.POSITIVE_INFINITY, 5e-324, 1e-300];
    for (let i = 0; i < 20000; i += 1) magnitudes.push(10 ** (-12 + (18 * i) / 20000));
    for (let i = 0; i < 256; i += 1) magnitudes.push(1 + i / 256, 1 + (i + 1) / 256 - 2 ** -52);

    const converter = new DecibelConverter(magnitudes.length);
    const levels = new Float32Array(magnitudes.length + 3);
    converter.convert(Float64Array.from(magnitudes), levels, 3);

    const mismatches = magnitudes.filter((magnitude, k) => {
      const expected = toDecibels(magnitude);
      const got = levels[3 + k];
      // The table logarithm may round the last bit of the double differently, which can move
      // the single-precision level by one step at most.
      return !(got === expected || Math.abs(got - expected) <= Math.abs(expected) * 2 ** -23);
    });
    expect(mismatches).toEqual([]);
    expect(levels.subarray(0, 3)).toEqual(new Float32Array(3));
  });
});
