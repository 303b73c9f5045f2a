import { describe, expect, it, vi } from "vitest";
import { DIALOG_CANCELLED } from "../platform/invoke";
import type { ParsedTable } from "./csv";
import { csvParser } from "./csv-parser";
import {
  menuPosition,
  TableController,
  type SaveRequest,
  type TableCommands,
  type TextFile,
} from "./table-controller";

// Test double of the core: answers open and save from queues and records every save.
class FakeTableCommands implements TableCommands {
  files: (TextFile | null)[] = [];
  saveAnswers: (string | Error)[] = [];
  /** The save requests, their bytes decoded. */
  saves: (Omit<SaveRequest, "content"> & { content: string })[] = [];

  selectCsvFile = () => Promise.resolve(this.files.shift() ?? null);
  saveCsvFile = (request: SaveRequest) => {
    this.saves.push({ ...request, content: new TextDecoder().decode(request.content) });
    const answer = this.saveAnswers.shift() ?? new Error("no answer");
    return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
  };
  isDialogCancelled = (error: unknown) =>
    error instanceof Error && error.message === DIALOG_CANCELLED;
}

function setup(handshakeId: string | null = null) {
  const commands = new FakeTableCommands();
  const closeWindow = vi.fn(() => Promise.resolve());
  const handshake = { pendingRequestId: handshakeId, answer: vi.fn(() => Promise.resolve()) };
  const controller = new TableController({
    commands,
    parse: csvParser(() => {
      throw new Error("small texts need no worker");
    }),
    closeWindow,
    handshake,
    language: "en",
  });
  return { commands, controller, closeWindow, handshake };
}

async function importText(
  controller: TableController,
  commands: FakeTableCommands,
  content: string,
  encoding = "utf-8",
) {
  commands.files.push({ path: "/d/in.csv", name: "in.csv", content, encoding });
  controller.open();
  await vi.waitFor(() => expect(controller.getSnapshot().pendingImport).not.toBeNull());
  await controller.confirmImport();
}

describe("import and save", () => {
  it("imports with the chosen options and saves the same bytes back", async () => {
    const { controller, commands } = setup();
    commands.files.push({ path: "/d/in.csv", name: "in.csv", content: "a,b\n1,2\n" });
    controller.open();
    await vi.waitFor(() => expect(controller.getSnapshot().pendingImport).not.toBeNull());
    controller.setImportOptions({ separator: "," });
    await controller.confirmImport();
    const { doc } = controller.getSnapshot();
    expect(doc).toMatchObject({
      headers: ["a", "b"],
      rows: [["1", "2"]],
      dirty: false,
      fileName: "in.csv",
    });

    controller.beginEdit({ row: 0, column: 1 }, "x");
    commands.saveAnswers.push("/d/in.csv");
    expect(await controller.save(false)).toBe(true);
    expect(commands.saves).toEqual([
      { path: "/d/in.csv", content: "a,b\r\n1,x", saveAs: false, encoding: "utf-8" },
    ]);
    expect(controller.getSnapshot().doc.dirty).toBe(false);
  });

  it.each([
    ["kept Windows-1252", "Sérotine", "windows-1252"],
    ["UTF-8 with a byte-order mark for a character it lacks", "≈", "utf-8-bom"],
  ])("a Windows-1252 file is saved %s", async (_, typed, encoding) => {
    const { controller, commands } = setup();
    await importText(controller, commands, "espèce\nPip", "windows-1252");
    controller.beginEdit({ row: 0, column: 0 }, typed);
    commands.saveAnswers.push("/d/in.csv");
    await controller.save(false);
    expect(commands.saves[0].encoding).toBe(encoding);
  });

  it("a failed save keeps the table modified and shows the error; a cancelled one shows nothing", async () => {
    const { controller, commands } = setup();
    controller.addRow();
    commands.saveAnswers.push(new Error(DIALOG_CANCELLED), new Error("Permission denied (13)"));
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(await controller.save(true)).toBe(false);
    expect(controller.getSnapshot().status).toBeNull();
    expect(await controller.save(true)).toBe(false);
    expect(controller.getSnapshot()).toMatchObject({
      status: "error.saveCsv",
      doc: { dirty: true },
    });
    expect(errors).toHaveBeenCalledWith("Unable to save the CSV file.", expect.any(Error));
    errors.mockRestore();
  });
});

describe("busy state", () => {
  it("is shown while the parse runs, and a failed parse leaves the table as it was", async () => {
    let finish: (table: ParsedTable | Error) => void = () => undefined;
    const commands = new FakeTableCommands();
    const controller = new TableController({
      commands,
      parse: () =>
        new Promise<ParsedTable>((resolve, reject) => {
          finish = (table) => (table instanceof Error ? reject(table) : resolve(table));
        }),
      closeWindow: () => Promise.resolve(),
      language: "en",
    });
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    for (const outcome of [new Error("worker failed"), { headers: ["h"], rows: [["v"]] }]) {
      commands.files.push({ path: "/d/big.csv", name: "big.csv", content: "h\nv" });
      controller.open();
      await vi.waitFor(() => expect(controller.getSnapshot().pendingImport).not.toBeNull());
      const imported = controller.confirmImport();
      expect(controller.getSnapshot()).toMatchObject({ busy: true, pendingImport: null });
      finish(outcome);
      await imported;
      expect(controller.getSnapshot().busy).toBe(false);
    }
    expect(errors).toHaveBeenCalledOnce();
    expect(controller.getSnapshot().doc).toMatchObject({ headers: ["h"], fileName: "big.csv" });
    errors.mockRestore();
  });
});

describe("unsaved-changes prompt for New", () => {
  it.each([
    ["Cancel keeps the changes", "cancel", ["x"], "unchanged"],
    ["No discards them", "no", [""], "new"],
    ["Yes saves, then starts a new table", "yes", [""], "new"],
  ] as const)("%s", async (_, answer, row, outcome) => {
    const { controller, commands } = setup();
    controller.beginEdit({ row: 0, column: 0 }, "x");
    controller.endEdit();
    controller.newFile();
    expect(controller.getSnapshot().prompt).toBe("unsaved");
    commands.saveAnswers.push("/d/saved.csv");
    if (answer === "cancel") controller.cancelPrompt();
    else await controller.answerUnsaved(answer === "yes");
    const state = controller.getSnapshot();
    expect(state.prompt).toBeNull();
    expect(state.doc.rows[0]).toEqual(row);
    expect(state.status).toBe(outcome === "new" ? "table.status.new" : null);
    expect(commands.saves).toHaveLength(answer === "yes" ? 1 : 0);
  });

  it("a failed Yes keeps the prompt's action from running", async () => {
    const { controller, commands } = setup();
    controller.addRow();
    controller.newFile();
    commands.saveAnswers.push(new Error("disk full"));
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await controller.answerUnsaved(true);
    expect(controller.getSnapshot().doc.rows).toHaveLength(2);
    vi.restoreAllMocks();
  });
});

describe("closing", () => {
  it("a clean table asks to confirm; a modified one asks to save", () => {
    const { controller } = setup();
    controller.requestWindowClose();
    expect(controller.getSnapshot().prompt).toBe("quit");
    controller.cancelPrompt();
    controller.addRow();
    controller.requestWindowClose();
    expect(controller.getSnapshot().prompt).toBe("unsaved");
  });

  it("No closes the window, or answers the main window's pending request", async () => {
    const alone = setup();
    alone.controller.addRow();
    alone.controller.requestWindowClose();
    await alone.controller.answerUnsaved(false);
    expect(alone.closeWindow).toHaveBeenCalledOnce();

    const asked = setup("17:abc");
    asked.controller.addRow();
    asked.controller.showUnsavedChangesPrompt();
    await asked.controller.answerUnsaved(false);
    expect(asked.handshake.answer).toHaveBeenCalledWith(true);
    expect(asked.closeWindow).not.toHaveBeenCalled();
  });

  it("Cancel refuses the main window's request", () => {
    const { controller, handshake } = setup("17:abc");
    controller.addRow();
    controller.showUnsavedChangesPrompt();
    controller.cancelPrompt();
    expect(handshake.answer).toHaveBeenCalledWith(false);
  });
});

describe("editing", () => {
  it("typing replaces the cell and Escape restores it, leaving one undo step", async () => {
    const { controller, commands } = setup();
    await importText(controller, commands, "a\nold");
    const before = controller.getSnapshot().doc.undoStack.length;
    controller.beginEdit({ row: 0, column: 0 }, "n");
    controller.typeInCell({ row: 0, column: 0 }, "ne");
    controller.typeInCell({ row: 0, column: 0 }, "new");
    controller.endEdit(true);
    const { doc } = controller.getSnapshot();
    expect(doc.rows[0][0]).toBe("old");
    expect(doc.undoStack.length).toBe(before + 1);
  });

  it("keys typed in an open edit reach only its draft, and the table is marked modified once", async () => {
    const { controller, commands } = setup();
    await importText(controller, commands, "a;b\n1;2\n3;4");
    const cell = { row: 0, column: 1 };
    controller.beginEdit(cell);
    const { rows } = controller.getSnapshot().doc;
    const notices = vi.fn();
    controller.subscribe(notices);
    controller.typeInCell(cell, "2x");
    controller.typeInCell(cell, "2xy");
    const { doc } = controller.getSnapshot();
    expect(doc.rows).toBe(rows);
    expect(doc.dirty).toBe(true);
    expect(notices).toHaveBeenCalledTimes(1);
    expect(controller.draftOf(cell)).toBe("2xy");
    expect(controller.draftOf({ row: 1, column: 1 })).toBeNull();
    controller.requestWindowClose();
    expect(controller.getSnapshot().prompt).toBe("unsaved");
  });

  it.each([
    ["Enter", (c: TableController) => c.endEditAndMove("down"), "2xy", ["1", "2"]],
    ["Tab", (c: TableController) => c.endEditAndMove("next"), "2xy", ["1", "2"]],
    ["leaving the field", (c: TableController) => c.leaveEdit("cell:0:1"), "2xy", ["1", "2"]],
    [
      "a press on a row number",
      (c: TableController) => c.selectLine("row", 1, "alone"),
      "2xy",
      ["1", "2"],
    ],
    // The insertion is its own undo step, after the typed text.
    ["inserting a column", (c: TableController) => c.insertColumn(0, false), "2xy", ["1", "2xy"]],
    ["Escape", (c: TableController) => c.endEdit(true), "2", ["1", "2"]],
  ])("%s ends the edit with the cell holding %s", async (_, end, kept, afterUndo) => {
    const { controller, commands } = setup();
    await importText(controller, commands, "a;b\n1;2\n3;4");
    controller.beginEdit({ row: 0, column: 1 });
    controller.typeInCell({ row: 0, column: 1 }, "2xy");
    end(controller);
    const { doc } = controller.getSnapshot();
    expect(doc.rows[0].at(-1)).toBe(kept);
    expect(controller.draftOf({ row: 0, column: 1 })).toBeNull();
    controller.undo();
    expect(controller.getSnapshot().doc.rows[0]).toEqual(afterUndo);
  });

  it("saving during an edit writes what was typed", async () => {
    const { controller, commands } = setup();
    await importText(controller, commands, "a;b\n1;2");
    controller.beginEdit({ row: 0, column: 0 });
    controller.typeInCell({ row: 0, column: 0 }, "Sérotine");
    commands.saveAnswers.push("/d/in.csv");
    expect(await controller.save(false)).toBe(true);
    expect(commands.saves[0].content).toBe("a;b\r\nSérotine;2");
    expect(controller.getSnapshot().doc).toMatchObject({ rows: [["Sérotine", "2"]], dirty: false });
  });

  it("Enter moves down and Tab wraps to the next row", async () => {
    const { controller, commands } = setup();
    await importText(controller, commands, "a;b\n1;2\n3;4");
    controller.beginEdit({ row: 0, column: 1 });
    controller.endEditAndMove("next");
    expect(controller.getSnapshot().selection.active).toEqual({ row: 1, column: 0 });
    controller.beginEdit({ row: 1, column: 0 });
    controller.endEditAndMove("down");
    expect(controller.getSnapshot().selection).toMatchObject({
      active: { row: 1, column: 0 },
      editing: null,
    });
  });

  it("Delete clears the range over visible columns only", async () => {
    const { controller, commands } = setup();
    await importText(controller, commands, "a;b;c\n1;2;3\n4;5;6");
    controller.setColumnHidden(1, true);
    controller.selectCell({ row: 0, column: 0 });
    controller.extendRange({ row: 0, column: 0 }, { row: 1, column: 2 });
    controller.clearSelectedCells();
    expect(controller.getSnapshot().doc.rows).toEqual([
      ["", "2", ""],
      ["", "5", ""],
    ]);
  });

  it("row selection with Shift, Ctrl and context-menu targets", async () => {
    const { controller, commands } = setup();
    await importText(controller, commands, "a\n1\n2\n3\n4");
    controller.selectLine("row", 1, "alone");
    controller.selectLine("row", 3, "extend");
    expect(controller.getSnapshot().selection.rows).toEqual([1, 2, 3]);
    controller.selectLine("row", 2, "toggle");
    expect(controller.getSnapshot().selection.rows).toEqual([1, 3]);
    controller.openContextMenu("row", 3, 900, 5, { width: 1000, height: 700 });
    expect(controller.getSnapshot().contextMenu).toMatchObject({ x: 762, y: 8 });
    controller.deleteRows(3);
    expect(controller.getSnapshot().doc.rows).toEqual([["1"], ["3"]]);
    expect(controller.getSnapshot().selection.active.row).toBe(1);
  });
});

describe("menuPosition", () => {
  it.each([
    [100, 1000, 230, 100],
    [5, 1000, 230, 8],
    [900, 1000, 230, 762],
  ])("pointer %i in %i for a %i box gives %i", (pointer, size, box, expected) => {
    expect(menuPosition(pointer, size, box)).toBe(expected);
  });
});
