import { describe, expect, it } from "vitest";
import {
  arrowState,
  beginThumbDrag,
  dragViewStart,
  thumbGeometry,
  trackClickDirection,
} from "./navigation-bar";

const TRACK = 500;

describe("thumb geometry", () => {
  it.each([
    { label: "a view in the middle", start: 20, duration: 10, total: 100, left: 100, width: 50 },
    { label: "a tiny view", start: 50, duration: 0.001, total: 100, left: 250, width: 7 },
    {
      label: "a tiny view at the end",
      start: 100,
      duration: 0.001,
      total: 100,
      left: 493,
      width: 7,
    },
    { label: "a view past the end", start: 80, duration: 40, total: 100, left: 300, width: 200 },
    { label: "no document duration", start: 0, duration: 0, total: 0, left: 0, width: 500 },
  ])("places the thumb for $label", ({ start, duration, total, left, width }) => {
    expect(thumbGeometry({ start, duration }, total, TRACK)).toEqual({ left, width });
  });
});

describe("arrows and track clicks", () => {
  it.each([
    { start: 0, duration: 10, back: false, forward: true },
    { start: 5, duration: 10, back: true, forward: true },
    { start: 90, duration: 10, back: true, forward: false },
    { start: 0, duration: 100, back: false, forward: false },
    { start: 0, duration: 0, total: 0, back: false, forward: false },
  ])("enables arrows for a view at $start of $duration s", (c) => {
    expect(arrowState(c, c.total ?? 100)).toEqual({
      canShiftBack: c.back,
      canShiftForward: c.forward,
    });
  });

  it.each([
    { x: 50, direction: -1 },
    { x: 150, direction: null },
    { x: 100, direction: null },
    { x: 200, direction: null },
    { x: 201, direction: 1 },
  ])("a click at $x px gives $direction", ({ x, direction }) => {
    // The view covers 20 % to 40 % of the track: 100 px to 200 px.
    expect(trackClickDirection(x, TRACK, { start: 20, duration: 20 }, 100)).toBe(direction);
  });

  it("ignores clicks without a document", () => {
    expect(trackClickDirection(10, TRACK, { start: 0, duration: 0 }, 0)).toBeNull();
  });
});

describe("thumb drag", () => {
  it("does not start when the whole document is in view", () => {
    expect(beginThumbDrag(10, { start: 0, duration: 100 }, 100)).toBeNull();
  });

  it.each([
    { label: "forwards", x: 150, start: 30 },
    { label: "backwards", x: 50, start: 10 },
    { label: "past the start", x: -400, start: 0 },
    { label: "past the end", x: 900, start: 75 },
  ])("moves the view $label", ({ x, start }) => {
    const drag = beginThumbDrag(100, { start: 20, duration: 25 }, 100);
    expect(drag).not.toBeNull();
    if (drag !== null) expect(dragViewStart(drag, x, TRACK)).toBeCloseTo(start, 12);
  });
});
