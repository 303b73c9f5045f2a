import { describe, expect, it } from "vitest";

import { en } from "../i18n/en";
import type { GuanoField } from "../platform/recorder-metadata";
import { chooseTimeExpansion, timeExpansionSourceKey } from "./recorder-time-expansion";

const version: GuanoField = { key: "GUANO|Version", value: "1.0" };
const te = (value: string): GuanoField[] => [version, { key: "TE", value }];

describe("chooseTimeExpansion", () => {
  it.each([
    ["GUANO TE 1 at 384 kHz is real time", te("1"), 384000, 1, "recorder"],
    ["GUANO TE 10 at 38.4 kHz", te("10"), 38400, 10, "recorder"],
    ["GUANO TE 10 above the guess rate", te("10"), 250000, 10, "recorder"],
    ["a fractional TE", te(" 20.5 "), 44100, 20.5, "recorder"],
    ["GUANO without TE is real time even at a low rate", [version], 44100, 1, "recorderDefault"],
    ["no GUANO below 96 kHz", [], 95999, 10, "sampleRate"],
    ["no GUANO at 96 kHz", [], 96000, 1, "sampleRate"],
    ["a zero TE falls back to the guess", te("0"), 44100, 10, "sampleRate"],
    ["a negative TE falls back to the guess", te("-10"), 44100, 10, "sampleRate"],
    ["a TE that is not a number falls back to the guess", te("ten"), 384000, 1, "sampleRate"],
    ["a hexadecimal TE is not taken", te("0x10"), 384000, 1, "sampleRate"],
  ] as const)("%s", (_, guano, declaredRate, factor, source) => {
    expect(chooseTimeExpansion({ guano, declaredRate, autoDetect: true, userFactor: 4 })).toEqual({
      factor,
      source,
    });
  });

  it("keeps the user's factor when detection is off, whatever the file says", () => {
    for (const guano of [te("10"), [version], []]) {
      expect(
        chooseTimeExpansion({ guano, declaredRate: 38400, autoDetect: false, userFactor: 4 }),
      ).toEqual({ factor: 4, source: "user" });
    }
  });

  it("takes the first TE of a file that repeats it", () => {
    const guano = [...te("10"), { key: "TE", value: "1" }];
    expect(
      chooseTimeExpansion({ guano, declaredRate: 384000, autoDetect: true, userFactor: 1 }).factor,
    ).toBe(10);
  });

  it("names a tooltip text with the factor for every source but the GUANO default", () => {
    expect(en[timeExpansionSourceKey("recorder")]).toContain("{factor}");
    expect(en[timeExpansionSourceKey("sampleRate")]).toContain("{factor}");
    expect(en[timeExpansionSourceKey("user")]).toContain("{factor}");
    expect(en[timeExpansionSourceKey("recorderDefault")]).toContain("×1");
  });
});
