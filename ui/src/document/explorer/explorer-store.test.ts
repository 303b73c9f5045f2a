import { describe, expect, it } from "vitest";
import type { AudioNode } from "../document-commands";
import { memoryStorage } from "../../storage/memory-storage";
import { ExplorerStore } from "./explorer-store";
import type { IdleRunner, IdleSlice } from "./idle-work";
import { directory, file, NIGHT, rowLines, rowList } from "./explorer-test-support";

function explorer(stored: Record<string, string> = {}, idle: IdleRunner = idleTestRunner().run) {
  const storage = memoryStorage(stored);
  const opened: string[] = [];
  const calls: string[] = [];
  const store = new ExplorerStore(
    {
      chooseFolder: async () => {
        calls.push("choose");
      },
      closeDirectory: async () => {
        calls.push("close");
        store.setTree(null);
      },
      openFile: (node: AudioNode) => opened.push(node.path),
    },
    storage,
    idle,
  );
  const lines = () => rowLines(store.getSnapshot().rows);
  const row = (name: string) => {
    const found = rowList(store.getSnapshot().rows).find(
      (candidate) => candidate.node.name === name,
    );
    if (found === undefined) throw new Error(`no row ${name}`);
    return found;
  };
  return { store, storage, opened, calls, lines, row };
}

/** Idle work run by hand: the slices asked for, and which of them were stopped. */
function idleTestRunner() {
  const slices: { slice: IdleSlice; stopped: boolean }[] = [];
  const run: IdleRunner = (slice) => {
    const entry = { slice, stopped: false };
    slices.push(entry);
    return () => {
      entry.stopped = true;
    };
  };
  return { slices, run };
}

describe("explorer panel store", () => {
  it("starts collapsed with the stored width clamped and written back at once", () => {
    const { store, storage } = explorer({ "veloran-sidebar-width": "900" });
    expect(store.getSnapshot()).toMatchObject({ collapsed: true, widthPx: 520 });
    expect(storage.values.get("veloran-sidebar-width")).toBe("520");
  });

  it("resizes within the bounds, storing each new width, and not while collapsed", () => {
    const { store, storage } = explorer({ "veloran-sidebar-width": "300" });
    store.beginResize(50);
    store.moveResize(40);
    expect(store.getSnapshot().widthPx).toBe(300);
    store.setCollapsed(false);
    store.beginResize(50);
    store.moveResize(130);
    expect(storage.values.get("veloran-sidebar-width")).toBe("380");
    store.moveResize(-200);
    expect(store.getSnapshot().widthPx).toBe(260);
    store.endResize();
    store.moveResize(400);
    expect(storage.values.get("veloran-sidebar-width")).toBe("260");
  });

  it("keeps the user's own open and closed directories through a search", () => {
    const { store, lines, row } = explorer();
    store.setTree(NIGHT);
    store.activateRow(row("site-a"));
    expect(lines()).toContain("1 -site-a");

    store.setSearchText("BAT");
    expect(lines()).toEqual(["0 +night", "1 +site-a", "2 bat_001.wav", "1 BAT_top.WAV"]);
    // A directory click while searching changes nothing, seen or unseen.
    const before = store.getSnapshot();
    store.activateRow(row("site-a"));
    expect(store.getSnapshot().expanded).toBe(before.expanded);
    expect(store.pressKey("ArrowLeft")).toBe(true); // moves focus to the root instead
    expect(store.getSnapshot().expanded).toBe(before.expanded);

    store.clearSearch();
    expect(lines()).toEqual([
      "0 +night",
      "1 -site-a",
      "1 +site-b",
      "2 +deep",
      "3 noise.wav",
      "1 BAT_top.WAV",
      "1 wind.wav",
    ]);
  });

  it("shows no row when nothing matches, the root line included", () => {
    const { store } = explorer();
    store.setTree(NIGHT);
    store.setSearchText("zzz");
    expect(store.getSnapshot()).toMatchObject({ queryActive: true });
    expect(store.getSnapshot().rows.count).toBe(0);
  });

  it("opens every directory of a new tree, scrolls to the top and keeps the search", () => {
    const { store, lines, row } = explorer();
    store.setTree(NIGHT);
    store.activateRow(row("site-b"));
    store.setScrollTop(120);
    store.setSearchText("wind");
    const other = directory("/other", [directory("/other/x", [file("/other/x/wind_9.wav")])]);
    store.setTree(other);
    expect(store.getSnapshot()).toMatchObject({
      scrollTopPx: 0,
      searchText: "wind",
      collapsed: false,
    });
    store.clearSearch();
    expect(lines()).toEqual(["0 +other", "1 +x", "2 wind_9.wav"]);
  });

  it("closing the directory empties the search; collapsing keeps tree and search", async () => {
    const { store, calls } = explorer();
    store.setTree(NIGHT);
    store.setSearchText("bat");
    store.setCollapsed(true);
    store.setCollapsed(false);
    expect(store.getSnapshot()).toMatchObject({ tree: NIGHT, searchText: "bat" });
    await store.closeDirectory();
    expect(calls).toEqual(["close"]);
    expect(store.getSnapshot()).toMatchObject({ tree: null, searchText: "" });
    expect(store.getSnapshot().rows.count).toBe(0);
    expect(store.canCloseDirectory()).toBe(false);
  });

  it("opens files from a click or Enter, and directories open and close from the keys", () => {
    const { store, opened, lines, row } = explorer();
    store.setTree(NIGHT);
    store.activateRow(row("wind.wav"));
    expect(opened).toEqual(["/night/wind.wav"]);
    store.pressKey("Home");
    store.pressKey("ArrowDown");
    store.pressKey("ArrowLeft");
    expect(lines()[1]).toBe("1 -site-a");
    store.pressKey("ArrowRight");
    store.pressKey("ArrowRight");
    store.pressKey("Enter");
    expect(opened).toEqual(["/night/wind.wav", "/night/site-a/bat_001.wav"]);
    expect(store.pressKey("x")).toBe(false);
  });

  it("shows and focuses the open file's row when it opens from elsewhere", () => {
    const { store, lines, row } = explorer();
    store.setTree(NIGHT);
    store.activateRow(row("site-b"));
    store.setPanelHeight(26 * 3);
    store.setActivePath("/night/site-b/deep/noise.wav");
    // Its directories open again and the list scrolls so that its row (the seventh) shows.
    expect(lines()[6]).toBe("3 noise.wav");
    expect(store.getSnapshot()).toMatchObject({
      focusedPath: "/night/site-b/deep/noise.wav",
      scrollTopPx: 26 * 7 - 26 * 3,
    });
    store.setActivePath("/elsewhere/a.wav");
    expect(store.getSnapshot().focusedPath).toBe("/night/site-b/deep/noise.wav");

    // Found by a search at the top of a short list, it stays in view once the search is emptied.
    store.setSearchText("noise");
    store.setScrollTop(0);
    store.clearSearch();
    expect(store.getSnapshot().scrollTopPx).toBe(26 * 7 - 26 * 3);
  });

  it("leaves the user's directories alone for a file opened during a search", () => {
    const { store, row } = explorer();
    store.setTree(NIGHT);
    store.activateRow(row("site-b"));
    const expanded = store.getSnapshot().expanded;
    store.setSearchText("wav");
    store.setActivePath("/night/site-b/deep/noise.wav");
    expect(store.getSnapshot().expanded).toBe(expanded);
    expect(store.getSnapshot().focusedPath).toBe("/night/site-b/deep/noise.wav");
  });

  it("builds a new tree's search index in idle time, and stops when the tree goes", () => {
    const idle = idleTestRunner();
    const { store, lines } = explorer({}, idle.run);
    store.setTree(NIGHT);
    expect(idle.slices).toHaveLength(1);
    expect(idle.slices[0].slice(() => true)).toBe(true);
    store.setSearchText("bat");
    expect(lines()).toEqual(["0 +night", "1 +site-a", "2 bat_001.wav", "1 BAT_top.WAV"]);

    // A tree arriving while a search is active is searched at once: nothing is left to idle time.
    const other = directory("/other", [file("/other/bat_9.wav")]);
    store.setTree(other);
    expect(idle.slices).toHaveLength(1);
    store.setSearchText("");
    store.setTree(NIGHT);
    expect(idle.slices).toHaveLength(2);
    store.setTree(null);
    expect(idle.slices[1].stopped).toBe(true);
  });
});
