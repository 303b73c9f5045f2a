import { describe, expect, it } from "vitest";
import { readStoredJson } from "./key-value-storage";
import { memoryStorage } from "./memory-storage";

describe("readStoredJson", () => {
  const fallback = { a: 1, b: "x" };
  it.each([
    [undefined, fallback],
    ["", fallback],
    ["not json", fallback],
    ["42", fallback],
    ['{"b":"y","c":true}', { a: 1, b: "y", c: true }],
  ])("reads %j as %j", (text, expected) => {
    const storage = memoryStorage(text === undefined ? {} : { key: text });
    expect(readStoredJson(storage, "key", fallback)).toEqual(expected);
  });
});
