import { describe, expect, it } from "vitest";
import {
  CLOSED_MENUS,
  contextMenuKey,
  menuKey,
  menuTransition,
  type MenuEvent,
  type MenuState,
} from "./menu-state";

const fileOpen: MenuState = { open: "file", submenu: null, focus: -1 };
const soundsWithRate: MenuState = { open: "sounds", submenu: "rate", focus: 4 };

describe("menu transitions", () => {
  it.each<[string, MenuState, MenuEvent, MenuState]>([
    [
      "a click opens a closed menu",
      CLOSED_MENUS,
      { type: "click-label", menu: "edit" },
      { open: "edit", submenu: null, focus: -1 },
    ],
    [
      "a click on the open menu closes it",
      fileOpen,
      { type: "click-label", menu: "file" },
      CLOSED_MENUS,
    ],
    [
      "a click on another label switches and drops the submenu",
      soundsWithRate,
      { type: "click-label", menu: "help" },
      { open: "help", submenu: null, focus: -1 },
    ],
    [
      "hovering with nothing open opens nothing",
      CLOSED_MENUS,
      { type: "hover-label", menu: "tools" },
      CLOSED_MENUS,
    ],
    [
      "hovering while open switches menus",
      soundsWithRate,
      { type: "hover-label", menu: "tools" },
      { open: "tools", submenu: null, focus: -1 },
    ],
    [
      "hovering the open menu keeps its submenu",
      soundsWithRate,
      { type: "hover-label", menu: "sounds" },
      soundsWithRate,
    ],
    [
      "a trigger opens its submenu",
      fileOpen,
      { type: "toggle-submenu", submenu: "language" },
      { ...fileOpen, submenu: "language" },
    ],
    [
      "the open submenu's trigger closes it",
      soundsWithRate,
      { type: "toggle-submenu", submenu: "rate" },
      { ...soundsWithRate, submenu: null },
    ],
    [
      "one submenu at a time",
      soundsWithRate,
      { type: "toggle-submenu", submenu: "quick-settings" },
      { ...soundsWithRate, submenu: "quick-settings" },
    ],
    [
      "no submenu without an open menu",
      CLOSED_MENUS,
      { type: "toggle-submenu", submenu: "rate" },
      CLOSED_MENUS,
    ],
    ["an outside press closes menu and submenu", soundsWithRate, { type: "close" }, CLOSED_MENUS],
  ])("%s", (_name, state, event, expected) => {
    expect(menuTransition(state, event)).toEqual(expected);
  });
});

describe("keys in an open menu", () => {
  //                 0     1      2     3      4
  const enabled = [true, false, false, true, true];

  it.each<[string, MenuState, string, ReturnType<typeof menuKey>]>([
    [
      "ArrowDown from nothing focuses the first enabled item",
      fileOpen,
      "ArrowDown",
      { kind: "moved", state: { ...fileOpen, focus: 0 } },
    ],
    [
      "ArrowDown skips disabled items",
      { ...fileOpen, focus: 0 },
      "ArrowDown",
      { kind: "moved", state: { ...fileOpen, focus: 3 } },
    ],
    [
      "ArrowDown wraps at the end",
      { ...fileOpen, focus: 4 },
      "ArrowDown",
      { kind: "moved", state: { ...fileOpen, focus: 0 } },
    ],
    [
      "ArrowUp from nothing focuses the last enabled item",
      fileOpen,
      "ArrowUp",
      { kind: "moved", state: { ...fileOpen, focus: 4 } },
    ],
    [
      "ArrowUp skips disabled items",
      { ...fileOpen, focus: 3 },
      "ArrowUp",
      { kind: "moved", state: { ...fileOpen, focus: 0 } },
    ],
    [
      "ArrowRight moves to the next menu",
      fileOpen,
      "ArrowRight",
      { kind: "moved", state: { open: "edit", submenu: null, focus: -1 } },
    ],
    [
      "ArrowLeft wraps to the last menu",
      fileOpen,
      "ArrowLeft",
      { kind: "moved", state: { open: "help", submenu: null, focus: -1 } },
    ],
    ["Enter runs the focused item", { ...fileOpen, focus: 3 }, "Enter", { kind: "run", index: 3 }],
    [
      "Enter with nothing focused runs nothing",
      fileOpen,
      "Enter",
      { kind: "moved", state: fileOpen },
    ],
    [
      "Escape closes the submenu first",
      soundsWithRate,
      "Escape",
      { kind: "moved", state: { ...soundsWithRate, submenu: null } },
    ],
    ["Escape then closes the menu", fileOpen, "Escape", { kind: "moved", state: CLOSED_MENUS }],
    ["Escape with nothing open is left to the window", CLOSED_MENUS, "Escape", { kind: "ignored" }],
    ["other keys are left to the window", fileOpen, "n", { kind: "ignored" }],
  ])("%s", (_name, state, key, expected) => {
    expect(menuKey(state, key, enabled)).toEqual(expected);
  });

  it("keeps the focus when no item is enabled", () => {
    expect(menuKey(fileOpen, "ArrowDown", [false, false])).toEqual({
      kind: "moved",
      state: fileOpen,
    });
  });
});

describe("keys in the graph context menu", () => {
  //                 0     1      2     3
  const enabled = [true, false, false, true];

  it.each<[string, number, string, ReturnType<typeof contextMenuKey>]>([
    ["Escape closes it", 0, "Escape", { kind: "close" }],
    [
      "ArrowDown from nothing focuses the first enabled item",
      -1,
      "ArrowDown",
      { kind: "focus", index: 0 },
    ],
    ["ArrowDown skips separators and disabled items", 0, "ArrowDown", { kind: "focus", index: 3 }],
    ["ArrowUp wraps to the last enabled item", 0, "ArrowUp", { kind: "focus", index: 3 }],
    ["Enter runs the focused item", 3, "Enter", { kind: "run", index: 3 }],
    ["Enter on nothing runs nothing", -1, "Enter", { kind: "focus", index: -1 }],
    ["other keys are left to the window", 0, "m", { kind: "ignored" }],
  ])("%s", (_name, focus, key, expected) => {
    expect(contextMenuKey(focus, key, enabled)).toEqual(expected);
  });
});
