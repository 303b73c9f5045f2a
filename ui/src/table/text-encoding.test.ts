import { describe, expect, it } from "vitest";
import { fitsWindows1252, saveEncodingFor } from "./text-encoding";

describe("save encoding", () => {
  it.each([
    ["utf-8", "Sérotine 😀", "utf-8"],
    ["windows-1252", "Sérotine commune – €œ", "windows-1252"],
    ["windows-1252", "control \u0081 kept", "windows-1252"],
    ["windows-1252", "Noctule ≈ 2", "utf-8-bom"],
    ["windows-1252", "😀", "utf-8-bom"],
    ["utf-8-bom", "plain", "utf-8-bom"],
  ] as const)("read as %s, holding %s, saves as %s", (read, content, expected) => {
    expect(saveEncodingFor(read, ["plain", content])).toBe(expected);
  });

  it("accepts every character of the code page and nothing of the C1 block it reassigns", () => {
    expect(fitsWindows1252("\u0000\u007F\u00A0ÿŸ™")).toBe(true);
    expect(fitsWindows1252("\u0080")).toBe(false);
    expect(fitsWindows1252("Ā")).toBe(false);
  });
});
