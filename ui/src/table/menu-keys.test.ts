import { describe, expect, it } from "vitest";
import { menuKeyAction, scrollToShowItem, type MenuItems } from "./menu-keys";

// Five items as the header menu starts: item 2 ("Clear sort" on an unsorted column) is disabled.
const menu: MenuItems = { count: 5, enabled: (index) => index !== 2 };
const noneEnabled: MenuItems = { count: 3, enabled: () => false };
const empty: MenuItems = { count: 0, enabled: () => true };

describe("menuKeyAction", () => {
  it.each([
    // [what, items, focused, key, expected]
    ["Down moves to the next item", menu, 0, "ArrowDown", { type: "focus", index: 1 }],
    ["Down skips a disabled item", menu, 1, "ArrowDown", { type: "focus", index: 3 }],
    [
      "Down from the last item wraps to the first",
      menu,
      4,
      "ArrowDown",
      { type: "focus", index: 0 },
    ],
    ["Up skips a disabled item", menu, 3, "ArrowUp", { type: "focus", index: 1 }],
    ["Up from the first item wraps to the last", menu, 0, "ArrowUp", { type: "focus", index: 4 }],
    [
      "Down with nothing focused goes to the first",
      menu,
      -1,
      "ArrowDown",
      { type: "focus", index: 0 },
    ],
    ["Up with nothing focused goes to the last", menu, -1, "ArrowUp", { type: "focus", index: 4 }],
    ["Home goes to the first", menu, 3, "Home", { type: "focus", index: 0 }],
    ["End goes to the last", menu, 1, "End", { type: "focus", index: 4 }],
    ["Enter runs the focused item", menu, 3, "Enter", { type: "activate", index: 3 }],
    ["Space runs the focused item", menu, 4, " ", { type: "activate", index: 4 }],
    ["Enter with nothing focused does nothing", menu, -1, "Enter", null],
    ["Enter on a disabled item does nothing", menu, 2, "Enter", null],
    ["Escape closes", menu, 1, "Escape", { type: "close" }],
    ["Escape closes an empty menu", empty, -1, "Escape", { type: "close" }],
    ["a letter is left alone", menu, 1, "a", null],
    ["Down in a menu with no enabled item does nothing", noneEnabled, -1, "ArrowDown", null],
    ["End in an empty menu does nothing", empty, -1, "End", null],
  ] as const)("%s", (_what, items, focused, key, expected) => {
    expect(menuKeyAction(items, focused, key)).toEqual(expected);
  });

  it("a focus beyond the items (the values list shrank) counts as none", () => {
    expect(menuKeyAction(menu, 9, "ArrowDown")).toEqual({ type: "focus", index: 0 });
    expect(menuKeyAction(menu, 9, "Enter")).toBeNull();
  });
});

describe("scrollToShowItem", () => {
  // Items 24 px high in a list showing 216 px (nine items).
  it.each([
    // [what, index, scrollTop, expected]
    ["an item in view leaves the list where it is", 3, 0, 0],
    ["an item below the view scrolls it just enough", 9, 0, 24],
    ["an item above the view scrolls up to its top", 2, 240, 48],
    ["the last item of a long list", 99_999, 0, 99_999 * 24 + 24 - 216],
  ])("%s", (_what, index, scrollTop, expected) => {
    expect(scrollToShowItem(index, 24, scrollTop, 216)).toBe(expected);
  });
});
