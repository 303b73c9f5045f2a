import { describe, expect, it } from "vitest";
import type { KeyValueStorage } from "../../storage/key-value-storage";
import {
  adoptMainDirectory,
  readSharedDirectory,
  shareMainDirectory,
  shareTableDirectory,
} from "./directory-sharing";
import { fakeShell } from "./fake-window-shell";

/** Storage whose writes go to the same log as the events, to check their order. */
function loggedStorage(log: string[], initial: Record<string, string> = {}): KeyValueStorage {
  const values = new Map(Object.entries(initial));
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => {
      log.push(`write ${key} ${value}`);
      values.set(key, value);
    },
    removeItem: (key) => {
      log.push(`remove ${key}`);
      values.delete(key);
    },
  };
}

const tree = { name: "night", path: "/data/night", kind: "directory" as const, children: [] };
const KEY = "veloran-current-directory";

describe("directory sharing", () => {
  it("a directory chosen in the main window is stored, then announced without its files", async () => {
    const { bus, log } = fakeShell();
    const storage = loggedStorage(log);
    const file = { name: "a.wav", path: "/data/night/a.wav", kind: "file" as const, children: [] };
    await shareMainDirectory(storage, bus, { ...tree, children: [file] }, true);
    expect(log).toEqual([
      `write ${KEY} /data/night`,
      `emit audio-directory-changed ${JSON.stringify(tree)}`,
    ]);
    expect(readSharedDirectory(storage)).toBe("/data/night");
  });

  it.each([
    ["a tree set without the user choosing it", tree, [`write ${KEY} /data/night`]],
    ["no directory open", null, [`remove ${KEY}`]],
  ])("%s is stored and not announced", async (_, value, expected) => {
    const { bus, log } = fakeShell();
    await shareMainDirectory(loggedStorage(log, { [KEY]: "/old" }), bus, value, false);
    expect(log).toEqual(expected);
  });

  it("the table's own choice is stored, then sent to the main window", async () => {
    const { bus, log } = fakeShell();
    await shareTableDirectory(loggedStorage(log), bus, tree);
    expect(log).toEqual([
      `write ${KEY} /data/night`,
      `emit analysis-table-directory-selected ${JSON.stringify(tree)}`,
    ]);
  });

  it.each([
    ["a directory", tree, tree, "/data/night"],
    ["a file", { ...tree, kind: "file" }, null, "/old"],
    ["a record without a path", { name: "x", kind: "directory", children: [] }, null, "/old"],
  ])("the table adopts %s from the main window only when valid", (_, payload, adopted, stored) => {
    const storage = loggedStorage([], { [KEY]: "/old" });
    expect(adoptMainDirectory(storage, payload)).toEqual(adopted);
    expect(readSharedDirectory(storage)).toBe(stored);
  });

  it("an empty stored path counts as no directory", () => {
    expect(readSharedDirectory(loggedStorage([], { [KEY]: "" }))).toBeNull();
  });
});
