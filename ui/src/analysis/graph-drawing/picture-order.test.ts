import { describe, expect, test } from "vitest";
import { countsAsFirstTile, keepsPreviousPicture, SpectrogramPictureOrder } from "./picture-order";

describe("keepsPreviousPicture", () => {
  const waiting = {
    preparing: true,
    laneTiles: 0,
    previousSource: "/a.wav|1|0|0",
    source: "/a.wav|1|0|0",
    sizeUnchanged: true,
    waitingForFirstTile: false,
  };
  test.each([
    ["a new plan of the same channel before its first tile", {}, true],
    ["a plan that has finished (a view past the end)", { preparing: false }, false],
    ["a lane with tiles already", { laneTiles: 1 }, false],
    ["another document or channel", { previousSource: "/b.wav|2|0|0" }, false],
    ["a canvas never drawn", { previousSource: undefined }, false],
    ["a resized canvas", { sizeUnchanged: false }, false],
    [
      "another document under the loading mask",
      { previousSource: "/b.wav|2|0|0", waitingForFirstTile: true },
      true,
    ],
  ])("%s", (_name, patch, expected) => {
    expect(keepsPreviousPicture({ ...waiting, ...patch })).toBe(expected);
  });
});

describe("countsAsFirstTile", () => {
  const shown = {
    drawnTile: true,
    planReady: true,
    publishedPlan: "new",
    currentPlan: "new",
    planBeforeLoad: "old",
    loading: false,
    alreadyDrawn: false,
  };
  test.each([
    ["a tile of the current plan", {}, true],
    ["a tile of the new document while its load goes on", { loading: true }, true],
    [
      "the previous document's tile while the new file loads",
      { loading: true, publishedPlan: "old", currentPlan: "old" },
      false,
    ],
    [
      "the same plan once nothing loads (a failed open keeps the old file)",
      { planBeforeLoad: "new" },
      true,
    ],
    ["lanes published by an older plan", { publishedPlan: "old" }, false],
    ["no tile drawn", { drawnTile: false }, false],
    ["already counted", { alreadyDrawn: true }, false],
  ])("%s", (_name, patch, expected) => {
    expect(countsAsFirstTile({ ...shown, ...patch })).toBe(expected);
  });
});

describe("SpectrogramPictureOrder across redraws", () => {
  const canvas = {};
  const emptyLane = {
    source: "/a.wav|t1|3|0",
    preparing: true,
    laneTiles: 0,
    sizeUnchanged: true,
    waitingForFirstTile: false,
  };
  const tileOf = (publishedPlan: string, loading: boolean) => ({
    drawnTile: true,
    planReady: true,
    publishedPlan,
    loading,
    alreadyDrawn: false,
  });

  test("makes a plan once per key", () => {
    const order = new SpectrogramPictureOrder();
    expect(order.beginRedraw(false, "p1")).toBe(true);
    expect(order.beginRedraw(false, "p1")).toBe(false);
    expect(order.beginRedraw(false, "p2")).toBe(true);
    expect(order.currentPlan).toBe("p2");
  });

  test("a canvas keeps its picture through a new plan until the plan's first tile", () => {
    const order = new SpectrogramPictureOrder();
    order.beginRedraw(false, "p1");
    expect(order.paints(canvas, { ...emptyLane, preparing: false, laneTiles: 2 })).toBe(true);

    order.beginRedraw(false, "p2");
    expect(order.paints(canvas, emptyLane)).toBe(false);
    expect(order.paints(canvas, { ...emptyLane, laneTiles: 1 })).toBe(true);
    // Another canvas, never painted, has no picture to keep.
    expect(order.paints({}, emptyLane)).toBe(true);
  });

  test("a canvas that showed another channel does not keep that picture", () => {
    const order = new SpectrogramPictureOrder();
    order.paints(canvas, { ...emptyLane, source: "/a.wav|t1|3|1", laneTiles: 1 });
    expect(order.paints(canvas, emptyLane)).toBe(true);
  });

  test("the previous document's tile, drawn while the next file loads, is not its first", () => {
    const order = new SpectrogramPictureOrder();
    order.beginRedraw(false, "old");
    order.beginRedraw(true, "old");
    expect(order.firstTileShown(tileOf("old", true))).toBe(false);

    // The new file's samples arrive while the load goes on.
    expect(order.beginRedraw(true, "new")).toBe(true);
    expect(order.firstTileShown(tileOf("old", true))).toBe(false);
    expect(order.firstTileShown(tileOf("new", true))).toBe(true);
  });

  test("a failed open keeps the old plan, whose tile counts once nothing loads", () => {
    const order = new SpectrogramPictureOrder();
    order.beginRedraw(false, "old");
    order.beginRedraw(true, "old");
    order.beginRedraw(false, "old");
    expect(order.firstTileShown(tileOf("old", false))).toBe(true);
  });

  test("a second load remembers the plan on screen when it began", () => {
    const order = new SpectrogramPictureOrder();
    order.beginRedraw(true, "a");
    order.beginRedraw(false, "b");
    order.beginRedraw(true, "b");
    expect(order.firstTileShown(tileOf("b", true))).toBe(false);
  });

  test("lanes published by a superseded plan do not count", () => {
    const order = new SpectrogramPictureOrder();
    order.beginRedraw(false, "p1");
    order.beginRedraw(false, "p2");
    expect(order.firstTileShown(tileOf("p1", false))).toBe(false);
    expect(order.firstTileShown(tileOf("p2", false))).toBe(true);
  });
});
