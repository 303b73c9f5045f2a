import { describe, expect, it } from "vitest";
import { frequencyAfterWheel, frequencyAtPoint, markerTopPercent } from "./heterodyne-tuning";

describe("heterodyne tuning", () => {
  it.each([
    { what: "up by 1000", from: 40000, deltaY: -1, shiftKey: false, max: 96000, F: 1, to: 41000 },
    {
      what: "down by 100 with Shift",
      from: 40000,
      deltaY: 3,
      shiftKey: true,
      max: 96000,
      F: 1,
      to: 39900,
    },
    { what: "not below 0", from: 500, deltaY: 1, shiftKey: false, max: 96000, F: 1, to: 0 },
    // The top of a ×10 view of 0–9.6 kHz stored is 96 kHz displayed.
    {
      what: "not above the displayed top",
      from: 95500,
      deltaY: -1,
      shiftKey: false,
      max: 9600,
      F: 10,
      to: 96000,
    },
  ])("moves the reference $what", ({ from, deltaY, shiftKey, max, F, to }) => {
    expect(frequencyAfterWheel(from, { deltaY, shiftKey }, max, F)).toBe(to);
  });

  it("converts a point and places the line on the stored scale", () => {
    expect(frequencyAtPoint(4100, 10)).toBe(41000);
    expect(frequencyAtPoint(-20, 10)).toBe(0);
    expect(markerTopPercent(40000, 10, { frequencyMin: 0, frequencyMax: 16000 })).toBe(75);
  });
});
