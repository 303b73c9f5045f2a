import { describe, expect, it, vi } from "vitest";
import type { AudioNode } from "../document/document-commands";
import { csvParser } from "./csv-parser";
import type { RecordingLookup } from "./recording-matcher";
import type { WavMatch } from "./recording-matching";
import { TableController, type TableCommands, type TextFile } from "./table-controller";

// Test double of the core's lookup: a directory holding the named recordings, answered at once
// unless a search is held back to be released later.
class FakeRecordings implements RecordingLookup {
  directory: string | null = "/season";
  present = new Set<string>();
  calls: (readonly string[])[] = [];
  failure: Error | null = null;
  chosen: AudioNode | null = null;
  adopted: AudioNode[] = [];

  scan = (directory: string, names: readonly string[]): Promise<WavMatch[]> => {
    this.calls.push(names);
    if (this.failure) return Promise.reject(this.failure);
    const matches = names
      .filter((name) => this.present.has(name.toLowerCase()))
      .map((name) => ({ value: name, node: recording(`${directory}/${name.toLowerCase()}`) }));
    return Promise.resolve(matches);
  };
  selectDirectory = () => Promise.resolve(this.chosen);
  workingDirectory = () => this.directory;
  adoptDirectory = (tree: AudioNode) => {
    this.adopted.push(tree);
    this.directory = tree.path;
    return Promise.resolve();
  };
}

function recording(path: string): AudioNode {
  return { name: path.slice(path.lastIndexOf("/") + 1), path, kind: "file", children: [] };
}

function setup() {
  const recordings = new FakeRecordings();
  const files: TextFile[] = [];
  const commands: TableCommands = {
    selectCsvFile: () => Promise.resolve(files.shift() ?? null),
    saveCsvFile: () => Promise.reject(new Error("not saved in these tests")),
    isDialogCancelled: () => false,
  };
  const openRecording = vi.fn();
  const controller = new TableController({
    commands,
    parse: csvParser(() => {
      throw new Error("small texts need no worker");
    }),
    closeWindow: () => Promise.resolve(),
    language: "en",
    recordings,
    openRecording,
  });
  const load = async (content: string) => {
    files.push({ path: "/d/t.csv", name: "t.csv", content });
    controller.open();
    await vi.waitFor(() => expect(controller.getSnapshot().pendingImport).not.toBeNull());
    await controller.confirmImport();
    await vi.waitFor(() => expect(controller.matcher.getSnapshot().loading).toBe(false));
  };
  return { controller, recordings, openRecording, load };
}

// file;species — rows 1 and 3 name recordings that are not in the directory.
const SEASON = "file;species\nA.wav;Noctule\n b.wav ;Pip\nc.wav;Noctule\nD.WAV ;Pip\ne.wav;Pip";

describe("matching rows to recordings", () => {
  it("searches after an import with trimmed distinct texts and reports a partial match", async () => {
    const { controller, recordings, load } = setup();
    recordings.present = new Set(["a.wav", "c.wav", "e.wav"]);
    await load(SEASON);
    expect(recordings.calls[0]).toEqual([
      "A.wav",
      "Noctule",
      "b.wav",
      "Pip",
      "c.wav",
      "D.WAV",
      "e.wav",
    ]);
    expect(controller.matcher.getSnapshot()).toMatchObject({
      matchingColumn: 0,
      status: "partial",
    });
    expect(controller.cellRecording(0, 0)?.path).toBe("/season/a.wav");
    expect(controller.cellRecording(1, 0)).toBeNull();
  });

  it("asks for a directory when none is known, then searches in the chosen one", async () => {
    const { controller, recordings, load } = setup();
    recordings.directory = null;
    recordings.present = new Set(["a.wav"]);
    await load(SEASON);
    expect(controller.getSnapshot().directoryPrompt).toBe(true);
    expect(recordings.calls).toEqual([]);
    recordings.chosen = { ...recording("/chosen"), kind: "directory" };
    await controller.chooseDirectory();
    expect(recordings.adopted.map((tree) => tree.path)).toEqual(["/chosen"]);
    expect(controller.getSnapshot().directoryPrompt).toBe(false);
    expect(controller.matcher.getSnapshot().status).toBe("partial");
  });

  it("a failed lookup gives missing, the console message and the status text", async () => {
    const { controller, recordings, load } = setup();
    recordings.failure = new Error("No such directory");
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await load(SEASON);
    expect(controller.matcher.getSnapshot()).toMatchObject({
      status: "missing",
      fileMatches: new Map(),
    });
    expect(controller.getSnapshot().status).toBe("error.scanWavMatches");
    expect(errors).toHaveBeenCalledWith(
      "Unable to scan WAV matches in the directory.",
      recordings.failure,
    );
    errors.mockRestore();
  });

  it("an empty table is missing with a directory and idle without; New clears the matches", async () => {
    const { controller, recordings } = setup();
    await controller.scanPotentialFiles();
    expect(controller.matcher.getSnapshot().status).toBe("missing");
    recordings.directory = null;
    await controller.scanPotentialFiles();
    expect(controller.matcher.getSnapshot().status).toBe("idle");
    recordings.directory = "/season";
    recordings.present = new Set(["a.wav"]);
    controller.beginEdit({ row: 0, column: 0 }, "a.wav");
    await controller.scanPotentialFiles();
    expect(controller.matcher.getSnapshot().status).toBe("complete");
    controller.endEdit();
    controller.newFile();
    await controller.answerUnsaved(false);
    expect(controller.matcher.getSnapshot().status).toBe("idle");
  });

  it("clearing a file-name cell, deleting a column and undoing search again; editing does not", async () => {
    const { controller, recordings, load } = setup();
    recordings.present = new Set(["a.wav", "c.wav"]);
    await load(SEASON);
    // A search starts at once (loading) and asks the core after the next frame.
    const searches = async () => {
      await vi.waitFor(() => expect(controller.matcher.getSnapshot().loading).toBe(false));
      return recordings.calls.length;
    };
    controller.beginEdit({ row: 4, column: 1 }, "x");
    controller.endEdit();
    expect(await searches()).toBe(1);
    controller.selectCell({ row: 0, column: 0 });
    controller.clearSelectedCells();
    expect(await searches()).toBe(2);
    controller.selectCell({ row: 0, column: 1 });
    controller.clearSelectedCells();
    expect(await searches()).toBe(2);
    controller.deleteColumns(1);
    expect(await searches()).toBe(3);
    controller.undo();
    expect(await searches()).toBe(4);
  });
});

describe("sorting and filtering in the table", () => {
  it("import and column insertion reset the sort, filters and hidden columns; deletion renumbers", async () => {
    const { controller, load } = setup();
    await load(SEASON);
    controller.sortColumn(1, "asc");
    controller.setColumnFilter(1, "Pip", false);
    controller.setColumnHidden(1, true);
    expect(controller.displayedRows()).toEqual([0, 2]);
    controller.deleteColumns(0);
    expect(controller.getSnapshot()).toMatchObject({
      sort: [{ column: 0, direction: "asc" }],
      hiddenColumns: [0],
    });
    expect(controller.displayedRows()).toEqual([0, 2]);
    controller.insertColumn(0, true);
    expect(controller.getSnapshot()).toMatchObject({ sort: [], hiddenColumns: [] });
    expect(controller.displayedRows()).toEqual([0, 1, 2, 3, 4]);
  });

  it("a row edited out of the filter disappears at once", async () => {
    const { controller, load } = setup();
    await load(SEASON);
    controller.showAllModalities(1);
    controller.beginEdit({ row: 1, column: 1 }, "Sérotine");
    expect(controller.displayedRows()).toEqual([0, 2, 3, 4]);
  });
});

describe("review, one key per row", () => {
  it("walks the sorted, filtered rows, skipping rows without a recording", async () => {
    const { controller, recordings, openRecording, load } = setup();
    recordings.present = new Set(["a.wav", "c.wav", "e.wav"]);
    await load(SEASON);
    // Displayed: Pip rows (1, 3, 4) first, descending by file within a species, then Noctule.
    controller.sortColumn(1, "desc");
    controller.sortColumn(0, "desc");
    expect(controller.displayedRows()).toEqual([4, 3, 1, 2, 0]);
    controller.selectCell({ row: 4, column: 1 });
    controller.openActiveRowRecording();
    controller.openNextMatchedRow(1);
    controller.openNextMatchedRow(1);
    controller.openNextMatchedRow(1);
    controller.openNextMatchedRow(-1);
    expect(openRecording.mock.calls.map(([node, place]) => [node.name, place])).toEqual([
      ["e.wav", { position: 1, count: 5 }],
      ["c.wav", { position: 4, count: 5 }],
      ["a.wav", { position: 5, count: 5 }],
      ["c.wav", { position: 4, count: 5 }],
    ]);
    expect(controller.getSnapshot()).toMatchObject({
      reviewRow: 2,
      selection: { active: { row: 2, column: 0 } },
    });
  });

  it("goes on from the row whose button was pressed, not from the active cell", async () => {
    const { controller, recordings, openRecording, load } = setup();
    recordings.present = new Set(["a.wav", "c.wav", "e.wav"]);
    await load(SEASON);
    controller.selectCell({ row: 0, column: 1 });
    controller.openCellRecording(2, 0);
    controller.openNextMatchedRow(1);
    expect(openRecording.mock.calls.map(([node]) => node.name)).toEqual(["c.wav", "e.wav"]);
  });
});
