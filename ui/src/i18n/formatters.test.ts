import { describe, expect, it } from "vitest";
import {
  formatByteSize,
  formatClock,
  formatFrequency,
  formatGroupedNumber,
  formatTimestamp,
  localizeKeyLabel,
} from "./formatters";

describe("formatClock", () => {
  it.each([
    [75.5, false, "01:15.500"],
    [3.25, true, "00:03.25000"],
    [3600, false, "60:00.000"],
    [0, false, "00:00.000"],
    [0.0004, false, "00:00.000"],
    [9.8765432, true, "00:09.87654"],
    [61.0006, false, "01:01.001"],
    // a rest that rounds up to a whole minute carries into the minutes
    [59.9996, false, "01:00.000"],
    [119.999999, true, "02:00.00000"],
    [6000, false, "100:00.000"],
    [Number.NaN, false, "00:00.000"],
    [Number.POSITIVE_INFINITY, true, "00:00.000"],
  ])("%s s (precise %s) gives %s", (seconds, precise, expected) => {
    expect(formatClock(seconds, precise)).toBe(expected);
  });
});

describe("formatFrequency", () => {
  it.each([
    [45000, "45.00 kHz"],
    [1000, "1.00 kHz"],
    [999.6, "1000 Hz"],
    [999.4, "999 Hz"],
    [0, "0 Hz"],
    [192000, "192.00 kHz"],
    [12345.678, "12.35 kHz"],
    [null, "—"],
    [undefined, "—"],
    [Number.NaN, "—"],
  ])("%s Hz gives %s", (hertz, expected) => {
    expect(formatFrequency(hertz)).toBe(expected);
  });
});

describe("formatGroupedNumber", () => {
  it.each([
    [384000, "fr-FR", "384 000"],
    [384000, "en-US", "384 000"],
    [1234.5, "fr-FR", "1 234,5"],
    [1234.5, "en-US", "1 234.5"],
    [-1500, "fr-FR", "-1 500"],
    [1234567.891, "en-US", "1 234 567.891"],
    [0.12345, "en-US", "0.123"],
    [999, "fr-FR", "999"],
  ])("%s in %s gives %s", (value, locale, expected) => {
    expect(formatGroupedNumber(value, locale)).toBe(expected);
  });

  it("uses the French format when no locale is given", () => {
    expect(formatGroupedNumber(88200.5)).toBe("88 200,5");
  });

  it("honours the fraction digits it is given", () => {
    expect(
      formatGroupedNumber(2.5, "en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 }),
    ).toBe("2.50");
    expect(formatGroupedNumber(2.5, "en-US", { maximumFractionDigits: 0 })).toBe("3");
    // a minimum above the default maximum widens the maximum instead of throwing
    expect(formatGroupedNumber(1.123456, "en-US", { minimumFractionDigits: 5 })).toBe("1.12346");
  });

  it("never leaves a non-breaking group separator", () => {
    expect(formatGroupedNumber(12345678, "fr-FR")).not.toMatch(/[\u00a0\u202f]/);
  });
});

describe("formatTimestamp", () => {
  // Built from local fields so the expected text does not depend on the machine's time zone.
  const seconds = new Date(2026, 0, 15, 15, 4, 5).getTime() / 1000;

  it("writes the local date and time with seconds in the locale's short form", () => {
    expect(formatTimestamp(seconds, "fr-FR", "Non disponible")).toBe("15/01/2026 15:04:05");
    // the space before PM may be a narrow no-break space, depending on the locale data
    expect(formatTimestamp(seconds, "en-US", "Unavailable")).toMatch(
      /^1\/15\/2026, 3:04:05[\s\u202f]PM$/,
    );
  });

  it.each([
    [null, "Unavailable"],
    [undefined, "Non disponible"],
    [Number.NaN, "Unavailable"],
  ])("gives the unavailable text for %s", (value, unavailable) => {
    expect(formatTimestamp(value, "en-US", unavailable)).toBe(unavailable);
  });
});

describe("formatByteSize", () => {
  it.each([
    [44, "en-US", "44 B"],
    [44, "fr-FR", "44 octets"],
    [1023, "en-US", "1023 B"],
    [1024, "en-US", "1.0 KB"],
    [1024, "fr-FR", "1,0 Ko"],
    [1536, "en-US", "1.5 KB"],
    [1048576, "en-US", "1.0 MB"],
    [1572864, "fr-FR", "1,5 Mo"],
    [5000000, "en-US", "4.8 MB"],
    [5000000, "fr-FR", "4,8 Mo"],
    [1073741824, "en-US", "1.00 GB"],
    [3 * 1073741824 + 536870912, "fr-FR", "3,50 Go"],
    // French units for any "fr" locale, whatever its letter case
    [2048, "FR-ca", "2,0 Ko"],
    [2048, "de-DE", "2,0 KB"],
  ])("%s bytes in %s gives %s", (bytes, locale, expected) => {
    expect(formatByteSize(bytes, locale)).toBe(expected);
  });
});

describe("localizeKeyLabel", () => {
  it.each([
    ["Ctrl + Shift + T", "fr", " + ", "Ctrl + Maj + T"],
    ["Ctrl + Shift + T", "en", " + ", "Ctrl + Shift + T"],
    ["Ctrl+Shift+T", "fr", "+", "Ctrl+Maj+T"],
    ["Escape", "fr", " + ", "Échap"],
    ["Delete", "fr", "+", "Suppr"],
    ["Space", "fr", " + ", "Espace"],
    ["Ctrl + ↑", "fr", "+", "Ctrl+↑"],
    ["Ctrl  +Shift+   ←", "en", " + ", "Ctrl + Shift + ←"],
    ["Ctrl + N", "fr", " + ", "Ctrl + N"],
  ] as const)("%s in %s joined by %j gives %s", (label, language, joiner, expected) => {
    expect(localizeKeyLabel(label, language, joiner)).toBe(expected);
  });

  it("joins with a spaced plus by default", () => {
    expect(localizeKeyLabel("Ctrl+Shift+Space", "fr")).toBe("Ctrl + Maj + Espace");
  });
});
