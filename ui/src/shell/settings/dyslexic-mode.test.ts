import { describe, expect, it } from "vitest";
import { readDyslexicMode, setDyslexicModeClass } from "./dyslexic-mode";
import type { KeyValueStorage } from "../../storage/key-value-storage";

function storageWith(text: string | null): KeyValueStorage {
  return { getItem: () => text, setItem: () => undefined, removeItem: () => undefined };
}

describe("dyslexic mode", () => {
  it.each([
    ["true", true],
    ["false", false],
    ["TRUE", false],
    ["1", false],
    [null, false],
  ])("reads the stored text %j as %s", (text, expected) => {
    expect(readDyslexicMode(storageWith(text))).toBe(expected);
  });

  it("switches the class on and off", () => {
    const classes = new Set<string>(["dark-theme"]);
    const list = {
      toggle: (token: string, force?: boolean) => {
        if (force) {
          classes.add(token);
        } else {
          classes.delete(token);
        }
        return Boolean(force);
      },
    };
    setDyslexicModeClass(list, true);
    expect([...classes]).toEqual(["dark-theme", "dyslexic-mode"]);
    setDyslexicModeClass(list, false);
    expect([...classes]).toEqual(["dark-theme"]);
  });
});
