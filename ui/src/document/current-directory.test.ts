import { describe, expect, it } from "vitest";
import { CurrentDirectoryRecorder } from "./current-directory";
import { memoryStorage } from "./document-test-support";

describe("CurrentDirectoryRecorder", () => {
  it("removes a key left by an earlier run, then follows the tree's path", () => {
    const storage = memoryStorage({ "veloran-current-directory": "/old" });
    const recorder = new CurrentDirectoryRecorder(storage);
    expect(storage.values.has("veloran-current-directory")).toBe(false);

    recorder.follow("/data/night1");
    expect(storage.values.get("veloran-current-directory")).toBe("/data/night1");

    // Another window may have changed the key; an unchanged tree does not write it again.
    storage.setItem("veloran-current-directory", "/elsewhere");
    recorder.follow("/data/night1");
    expect(storage.values.get("veloran-current-directory")).toBe("/elsewhere");

    recorder.follow(null);
    expect(storage.values.has("veloran-current-directory")).toBe(false);
  });
});
