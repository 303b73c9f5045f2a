import { afterEach, describe, expect, it, vi } from "vitest";
import type { AudioDocumentController } from "./audio-document-controller";
import type { AudioNode } from "./document-commands";
import { documentHarness, fileNode, firstMismatch, patternFile } from "./document-test-support";
import { encodeWav16 } from "./wav-codec";

afterEach(() => {
  vi.restoreAllMocks();
});

async function settle(): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 0));
}

describe("a new blank file", () => {
  it.each([
    ["no rate in force", 0, 38400],
    ["the rate in force", 22050, 22050],
    ["a rate below 1 Hz", 0.5, 1],
  ])("with %s is mono at %d Hz", (_label, inForce, rate) => {
    const { host, controller, store } = documentHarness();
    host.interpretation = {
      soundFormatSampleRate: inForce,
      timeExpansionFactor: 10,
      autoDetectTimeExpansion: true,
    };
    host.draftSoundFormatSampleRate = 48000;

    controller.createBlankFile();

    const state = store.getSnapshot();
    expect(state.activeFile).toEqual({
      name: "Veloran_file.wav",
      path: "",
      kind: "file",
      children: [],
    });
    expect(state.sampleRate).toBe(rate);
    expect(state.wavMetadata).toEqual({
      audioFormat: 1,
      channels: 1,
      sampleRate: rate,
      byteRate: rate * 2,
      blockAlign: 2,
      bitsPerSample: 16,
    });
    expect(state.timeline).toMatchObject({ length: 0, channelCount: 1, sampleRate: rate });
    expect(state.undoHistory).toEqual([]);
    expect(host.interpretation).toMatchObject({
      soundFormatSampleRate: rate,
      timeExpansionFactor: 10,
    });
    expect(host.draftSoundFormatSampleRate).toBe(48000);
    expect(host.replaced).toEqual([{ channels: [new Float32Array(0)], sampleRate: rate }]);
    expect(host.menuCloses).toBe(1);
  });

  it("replaces a file still opening, which then cannot fill it", async () => {
    const { core, host, controller, store } = documentHarness({
      "/a.wav": patternFile(1, 8000, 80),
    });
    const release = core.hold("/a.wav");
    const opening = controller.openFile(fileNode("/a.wav"));
    expect(host.loading).toBe(true);
    controller.createBlankFile();
    release();
    await opening;
    expect(store.getSnapshot().activeFile?.path).toBe("");
    expect(host.loading).toBe(false);
  });
});

describe("clearing the document", () => {
  it("drops a file still opening and clears the loading flag", async () => {
    const { core, host, controller, store } = documentHarness({
      "/a.wav": patternFile(1, 8000, 80),
    });
    const release = core.hold("/a.wav");
    const opening = controller.openFile(fileNode("/a.wav"));
    controller.clearDocument();
    release();
    await opening;
    expect(store.getSnapshot().activeFile).toBeNull();
    expect(host.loading).toBe(false);
  });
});

describe("reading the document", () => {
  it("gives an empty block without a timeline", async () => {
    const { controller } = documentHarness();
    await expect(controller.readAudioRange(40, 10)).resolves.toEqual({
      channels: [],
      duration: 0,
      sampleCount: 0,
      startSample: 40,
    });
  });

  it("reads past the loaded window through the timeline, also from the cached reader", async () => {
    const file = patternFile(2, 384000, 9_000_000);
    const { controller } = documentHarness({ "/big.wav": file });
    await controller.openFile(fileNode("/big.wav"));
    const reader = controller.createCachedRangeReader();
    const block = await reader.read("key", 7_000_000, 1000);
    expect(block.duration).toBeCloseTo(1000 / 384000, 12);
    expect(block.channels.map((channel, c) => firstMismatch(channel, file, c, 7_000_000))).toEqual([
      -1, -1,
    ]);
  });
});

describe("releasing what was read and drawn for a replaced document", () => {
  const files = () => ({
    "/a.wav": patternFile(1, 384000, 9_000_000),
    "/b.wav": patternFile(1, 8000, 80),
  });

  it("forgets the display's blocks when another file opens", async () => {
    const { core, controller } = documentHarness(files());
    await controller.openFile(fileNode("/a.wav"));
    const reader = controller.createCachedRangeReader();
    await reader.read("key", 7_000_000, 1000);
    await reader.read("key", 7_000_000, 1000);
    const reads = () => core.rangeReads.filter((read) => read.start === 7_000_000).length;
    expect(reads()).toBe(1);
    await controller.openFile(fileNode("/b.wav"));
    await controller.openFile(fileNode("/a.wav"));
    await reader.read("key", 7_000_000, 1000);
    expect(reads()).toBe(2);
  });

  it.each([
    ["another file opens", (c: AudioDocumentController) => c.openFile(fileNode("/b.wav"))],
    ["the same file opens again", (c: AudioDocumentController) => c.openFile(fileNode("/a.wav"))],
    ["a blank file is made", (c: AudioDocumentController) => c.createBlankFile()],
    ["the document is cleared", (c: AudioDocumentController) => c.clearDocument()],
  ])("lets the pictures go when %s", async (_label, replace) => {
    const releasePictures = vi.fn();
    const { controller } = documentHarness(files(), releasePictures);
    await controller.openFile(fileNode("/a.wav"));
    expect(releasePictures).toHaveBeenCalledTimes(1);
    await replace(controller);
    expect(releasePictures).toHaveBeenCalledTimes(2);
  });

  it("keeps the pictures while a file held in part follows the view", async () => {
    const releasePictures = vi.fn();
    const { controller, store } = documentHarness(files(), releasePictures);
    await controller.openFile(fileNode("/a.wav"));
    controller.setView({ start: 20, duration: 1 });
    await vi.waitFor(() => expect(store.getSnapshot().audioWindowStartSample).toBeGreaterThan(0));
    expect(releasePictures).toHaveBeenCalledTimes(1);
  });
});

describe("file properties", () => {
  it("are built here for a document never saved", async () => {
    const { host, controller, store } = documentHarness();
    controller.createBlankFile();
    await controller.openFileProperties();
    const stereo = [new Float32Array(10), new Float32Array(10)];
    store.dispatch({ type: "set-channels", value: stereo });
    await controller.openFileProperties();
    expect(host.properties).toEqual([
      {
        name: "Veloran_file.wav",
        itemType: "modal.fileProperties.unsavedItemType",
        location: "modal.fileProperties.unsavedLocation",
        createdAt: null,
        modifiedAt: null,
        size: 44,
      },
      expect.objectContaining({ size: encodeWav16(stereo, 38400).byteLength }),
    ]);
    expect(host.menuCloses).toBe(3);
  });

  it("come from the core for a file, and a failure is shown", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { core, host, controller } = documentHarness({ "/rec/a.wav": patternFile(2, 8000, 100) });
    await controller.openFile(fileNode("/rec/a.wav"));
    await controller.openFileProperties();
    expect(host.properties).toEqual([
      {
        name: "a.wav",
        itemType: "wav",
        location: "/rec",
        createdAt: null,
        modifiedAt: 1_700_000_000,
        size: 444,
      },
    ]);

    core.files.delete("/rec/a.wav");
    await controller.openFileProperties();
    expect(host.error).toBe("error.fileProperties");
    expect(error).toHaveBeenCalledWith("Unable to read file properties.", expect.anything());
  });

  it("are not shown without a document", async () => {
    const { host, controller } = documentHarness();
    await controller.openFileProperties();
    expect(host.properties).toEqual([]);
    expect(host.menuCloses).toBe(0);
  });
});

describe("choosing a file", () => {
  it("opens the chosen file and closes the menu; a cancelled dialog does nothing", async () => {
    const { core, host, controller, store } = documentHarness({
      "/a.wav": patternFile(1, 8000, 80),
    });
    await controller.chooseFile();
    expect(store.getSnapshot().activeFile).toBeNull();
    expect(host).toMatchObject({ menuCloses: 1, error: null });

    core.chosenFile = fileNode("/a.wav");
    await controller.chooseFile();
    expect(store.getSnapshot().activeFile?.path).toBe("/a.wav");
    expect(host.menuCloses).toBe(2);
  });
});

describe("previous and next", () => {
  const files = {
    "/rec/a.wav": patternFile(1, 8000, 8),
    "/rec/b.wav": patternFile(1, 8000, 8),
    "/rec/c.wav": patternFile(1, 8000, 8),
    "/data/x.wav": patternFile(1, 8000, 8),
  };
  const activePath = (store: ReturnType<typeof documentHarness>["store"]) =>
    store.getSnapshot().activeFile?.path;

  it("walk the folder of the active file and stop at its ends", async () => {
    const { controller, store } = documentHarness(files);
    await controller.openFile(fileNode("/rec/b.wav"));
    await settle();
    await controller.openNextFile();
    expect(activePath(store)).toBe("/rec/c.wav");
    await controller.openNextFile();
    expect(activePath(store)).toBe("/rec/c.wav");
    await controller.openPreviousFile();
    await controller.openPreviousFile();
    expect(activePath(store)).toBe("/rec/a.wav");
    await controller.openPreviousFile();
    expect(activePath(store)).toBe("/rec/a.wav");
  });

  it("walk the explorer tree when one is open", async () => {
    const { core, controller, store } = documentHarness(files);
    const tree: AudioNode = {
      name: "data",
      path: "/data",
      kind: "directory",
      children: [fileNode("/data/x.wav"), fileNode("/rec/a.wav")],
    };
    controller.setExplorerTree(tree);
    await controller.openFile(fileNode("/data/x.wav"));
    await controller.openNextFile();
    expect(activePath(store)).toBe("/rec/a.wav");
    expect(core.siblingRequests).toEqual([]);
  });
});
