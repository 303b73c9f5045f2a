import { describe, expect, it } from "vitest";
import { placeContextMenu } from "./context-menu-placement";

describe("context menu placement", () => {
  it.each([
    ["at the pointer when it fits", 100, 120, 1200, 800, { left: 100, top: 120 }],
    ["top left corner keeps the 8-pixel margin", 0, 2, 1200, 800, { left: 8, top: 8 }],
    ["bottom right corner stays inside", 1199, 799, 1200, 800, { left: 920, top: 410 }],
    ["top right corner", 1190, 0, 1200, 800, { left: 920, top: 8 }],
    ["bottom left corner", 3, 790, 1200, 800, { left: 8, top: 410 }],
    [
      "a window smaller than the menu still keeps the margin",
      200,
      200,
      250,
      300,
      { left: 8, top: 8 },
    ],
  ])("%s", (_name, x, y, width, height, expected) => {
    expect(placeContextMenu(x, y, width, height)).toEqual(expected);
  });
});
