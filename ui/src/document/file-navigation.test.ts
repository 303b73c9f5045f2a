import { afterEach, describe, expect, it, vi } from "vitest";
import type { AudioNode } from "./document-commands";
import { FakeDocumentCore, fileNode, patternFile } from "./document-test-support";
import { FileNavigation, nextFile, previousFile, treeFiles } from "./file-navigation";

function directory(path: string, children: AudioNode[]): AudioNode {
  return { name: path.slice(path.lastIndexOf("/") + 1), path, kind: "directory", children };
}

const tree = directory("/data", [
  directory("/data/night1", [fileNode("/data/night1/a.wav"), fileNode("/data/night1/b.wav")]),
  fileNode("/data/c.wav"),
  directory("/data/night2", [
    directory("/data/night2/deep", [fileNode("/data/night2/deep/d.wav")]),
  ]),
]);

async function settle(): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 0));
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("the navigation list from an explorer tree", () => {
  it("lists every file depth first in the tree's order", () => {
    expect(treeFiles(tree).map((node) => node.path)).toEqual([
      "/data/night1/a.wav",
      "/data/night1/b.wav",
      "/data/c.wav",
      "/data/night2/deep/d.wav",
    ]);
  });

  it.each([
    ["/data/night1/a.wav", null, "/data/night1/b.wav"],
    ["/data/c.wav", "/data/night1/b.wav", "/data/night2/deep/d.wav"],
    ["/data/night2/deep/d.wav", "/data/c.wav", null],
    ["/elsewhere/x.wav", null, null],
  ])("from %s goes back to %s and on to %s", (active, previous, next) => {
    const core = new FakeDocumentCore();
    const navigation = new FileNavigation(core);
    navigation.update(tree, fileNode(active));
    const state = navigation.getSnapshot();
    expect(previousFile(state)?.path ?? null).toBe(previous);
    expect(nextFile(state)?.path ?? null).toBe(next);
    expect(core.siblingRequests).toEqual([]);
  });
});

describe("the navigation list without a tree", () => {
  function coreWithFolder(): FakeDocumentCore {
    const core = new FakeDocumentCore();
    for (const path of [
      "/rec/b.wav",
      "/rec/a.wav",
      "/rec/c.WAV",
      "/rec/notes.txt",
      "/other/z.wav",
    ]) {
      core.files.set(path, patternFile(1, 8000, 10));
    }
    return core;
  }

  it("walks the WAV files beside the active file, asking the core only once", async () => {
    const core = coreWithFolder();
    const navigation = new FileNavigation(core);
    navigation.update(null, fileNode("/rec/a.wav"));
    await settle();
    expect(navigation.getSnapshot().files.map((node) => node.path)).toEqual([
      "/rec/a.wav",
      "/rec/b.wav",
      "/rec/c.WAV",
    ]);
    expect(navigation.getSnapshot().activeIndex).toBe(0);

    navigation.update(null, fileNode("/rec/b.wav"));
    await settle();
    expect(navigation.getSnapshot().activeIndex).toBe(1);
    expect(core.siblingRequests).toEqual(["/rec/a.wav"]);
  });

  it("drops a list that arrives after the active file changed", async () => {
    const core = coreWithFolder();
    const release = core.hold("/rec/a.wav");
    const navigation = new FileNavigation(core);
    navigation.update(null, fileNode("/rec/a.wav"));
    navigation.update(null, fileNode("/other/z.wav"));
    await settle();
    release();
    await settle();
    expect(navigation.getSnapshot().files.map((node) => node.path)).toEqual(["/other/z.wav"]);
    expect(navigation.getSnapshot().activeIndex).toBe(0);
  });

  it("falls back to the active file alone when the core cannot list its folder", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const core = coreWithFolder();
    core.failSiblings = true;
    const navigation = new FileNavigation(core);
    navigation.update(null, fileNode("/rec/a.wav"));
    await settle();
    expect(navigation.getSnapshot()).toEqual({ files: [fileNode("/rec/a.wav")], activeIndex: 0 });
    expect(warn).toHaveBeenCalledWith("Unable to list sibling WAV files.", expect.anything());
  });

  it("is empty for a document without a path, and forgets siblings when a tree opens", async () => {
    const core = coreWithFolder();
    const navigation = new FileNavigation(core);
    navigation.update(null, { ...fileNode("Veloran_file.wav"), path: "" });
    expect(navigation.getSnapshot()).toEqual({ files: [], activeIndex: -1 });

    navigation.update(null, fileNode("/rec/a.wav"));
    await settle();
    navigation.update(tree, fileNode("/rec/a.wav"));
    navigation.update(null, fileNode("/rec/a.wav"));
    await settle();
    expect(core.siblingRequests).toEqual(["/rec/a.wav", "/rec/a.wav"]);
  });
});
