import { expect, test } from "vitest";
import { placeMeasureTooltip } from "./tooltip-placement";

const TOOLTIP = { width: 120, height: 30 };
const AREA = { width: 1000, height: 500 };

test.each([
  ["top-left corner: right of and below the point", 10, 10, { left: 22, top: 22 }],
  ["top-right corner: left of and below", 995, 10, { left: 863, top: 22 }],
  ["bottom-left corner: right of and above", 10, 495, { left: 22, top: 453 }],
  ["bottom-right corner: left of and above", 995, 495, { left: 863, top: 453 }],
  ["just enough room on the left keeps it there", 136, 46, { left: 4, top: 4 }],
  ["one pixel short goes to the right", 135, 45, { left: 147, top: 57 }],
])("%s", (_name, x, y, expected) => {
  expect(placeMeasureTooltip(x, y, TOOLTIP, AREA)).toEqual(expected);
});

test("a tooltip wider than the area keeps the margin on the left", () => {
  expect(
    placeMeasureTooltip(50, 50, { width: 300, height: 30 }, { width: 200, height: 100 }),
  ).toEqual({ left: 4, top: 8 });
});
