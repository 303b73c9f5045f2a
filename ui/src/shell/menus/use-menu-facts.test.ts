import { describe, expect, it } from "vitest";
import type { CursorState } from "../../interaction/cursors/cursor-state";
import { idleCursorStore } from "../../interaction/cursors/cursor-test-support";
import { cursorSliceReader } from "../../interaction/cursors/use-cursor-state";
import { menuFactsSource } from "./use-menu-facts";

function fixed<T>(value: T) {
  return { subscribe: () => () => undefined, getSnapshot: () => value };
}

function setUp() {
  const cursors = idleCursorStore();
  const facts = menuFactsSource({
    document: fixed({
      activeFile: {},
      channels: [new Float32Array(10)],
      audioClipboard: null,
      undoHistory: [],
      isDirty: false,
    }),
    navigation: fixed({ files: [], activeIndex: -1 }),
    cursors,
    channels: fixed({ showLeftChannel: true, showRightChannel: false }),
  });
  let notices = 0;
  facts.subscribe(() => (notices += 1));
  return { cursors, facts, notices: () => notices };
}

const range = (start: number) => ({ start, end: start + 1, channel: null });

describe("the menu facts as one store", () => {
  it("keeps its record while the selection moves, and changes it when a fact changes", () => {
    const { cursors, facts, notices } = setUp();
    const none = facts.getSnapshot();
    expect(none.selection).toBe(false);

    cursors.dispatchSelection({ type: "set-range", selection: range(1) });
    const selected = facts.getSnapshot();
    expect(selected).not.toBe(none);
    expect(selected).toMatchObject({ selection: true, anySelectionMark: true });

    for (const start of [2, 3.5, 7]) {
      cursors.dispatchSelection({ type: "set-range", selection: range(start) });
      expect(facts.getSnapshot()).toBe(selected);
    }
    cursors.clearSelection();
    expect(facts.getSnapshot().selection).toBe(false);
    // Subscribers are still told of every change; React compares the snapshots.
    expect(notices()).toBe(5);
  });
});

describe("a slice of the cursor state", () => {
  const modeOf = (state: CursorState) => state.mode;
  const selectionStart = (state: CursorState) => state.temporalSelection?.start ?? null;

  it("answers the previous slice while the selected part is unchanged", () => {
    const cursors = idleCursorStore();
    const mode = cursorSliceReader(cursors, modeOf);
    const start = cursorSliceReader(cursors, selectionStart);
    cursors.dispatchSelection({ type: "set-range", selection: range(2) });
    expect([mode(), start()]).toEqual(["navigate", 2]);
    cursors.dispatchSelection({ type: "set-range", selection: range(4) });
    expect([mode(), start()]).toEqual(["navigate", 4]);
    cursors.selectMode("measure");
    expect(mode()).toBe("measure");
  });

  it("keeps the identity of an equal slice", () => {
    const cursors = idleCursorStore();
    const span = (state: CursorState) => ({ selected: state.temporalSelection !== null });
    const sameSpan = (a: { selected: boolean }, b: { selected: boolean }) =>
      a.selected === b.selected;
    const read = cursorSliceReader(cursors, span, sameSpan);
    cursors.dispatchSelection({ type: "set-range", selection: range(1) });
    const first = read();
    cursors.dispatchSelection({ type: "set-range", selection: range(5) });
    expect(read()).toBe(first);
    cursors.clearSelection();
    expect(read()).toEqual({ selected: false });
  });
});
