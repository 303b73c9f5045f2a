import { describe, expect, it } from "vitest";
import {
  createDisplayFormatters,
  frequencyInterpretationFactor,
  interpretedSampleRate,
} from "./interpretation";

// Stand-ins that expose exactly what the display conversion hands to the formatters.
const clock = (seconds: number, precise: boolean) => `${seconds}${precise ? " precise" : ""}`;
const frequency = (hertz: number | null) => (hertz === null ? "—" : `${hertz} Hz`);

describe("interpretation factor", () => {
  it.each([
    { label: "a ×10 recording stored at 38.4 kHz", sound: 38_400, rate: 38_400, te: 10, f: 10 },
    { label: "a real-time recording", sound: 384_000, rate: 384_000, te: 1, f: 1 },
    {
      label: "a sound-format rate above the declared rate",
      sound: 96_000,
      rate: 48_000,
      te: 1,
      f: 2,
    },
    { label: "no document (rate 0)", sound: 38_400, rate: 0, te: 10, f: 1 },
    { label: "a zero sound-format rate", sound: 0, rate: 44_100, te: 10, f: 1 },
  ])("is $f for $label", ({ sound, rate, te, f }) => {
    expect(frequencyInterpretationFactor(sound, rate, te)).toBe(f);
  });

  it("gives the real sampling rate", () => {
    expect(interpretedSampleRate(38_400, 10)).toBe(384_000);
  });
});

describe("display formatters", () => {
  const display = createDisplayFormatters(10, clock, frequency);

  it("shows 10 s of a ×10 file as 1 s and 4.5 kHz as 45 kHz", () => {
    expect(display.displayTime(10)).toBe("1");
    expect(display.displayTime(12.5, true)).toBe("1.25 precise");
    expect(display.displayFrequency(4500)).toBe("45000 Hz");
    expect(display.displayFrequency(null)).toBe("—");
  });

  it.each([
    { seconds: 0.05, text: "5.00 ms" },
    { seconds: 0.123456, text: "12.35 ms" },
    { seconds: 0, text: "0.00 ms" },
  ])("shows a duration of $seconds s as $text", ({ seconds, text }) => {
    expect(display.displayDurationMs(seconds)).toBe(text);
  });
});
