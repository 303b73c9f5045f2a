import { describe, expect, it, test } from "vitest";
import { INITIAL_CURSOR_STATE, type CursorState } from "./cursor-state";
import { pointerDown, pointerMove, resizeSelection } from "./cursor-transitions";
import {
  cursorPercent,
  frequencyBand,
  measurementCrossStyle,
  playheadOffset,
  playheadStyle,
  selectionHandleStyle,
  selectionMarkerStyle,
  selectionStyle,
} from "./overlay-geometry";
import { TEST_VIEW, pointerAt } from "./cursor-test-support";

const QUIET = { heterodyneListening: false, powerSpectrumOpen: false };

describe("frequencyBand", () => {
  test.each([
    ["inside the view", 20_000, 60_000, TEST_VIEW, { topPercent: 40, heightPercent: 40 }],
    [
      "cut at the view's top and bottom",
      -5_000,
      150_000,
      TEST_VIEW,
      { topPercent: 0, heightPercent: 100 },
    ],
    [
      "wholly above the view has no height",
      120_000,
      150_000,
      TEST_VIEW,
      { topPercent: 0, heightPercent: 0 },
    ],
    [
      "a view without a positive band shows full height",
      1,
      2,
      { ...TEST_VIEW, frequencyMax: 0 },
      { topPercent: 0, heightPercent: 100 },
    ],
  ])("%s", (_name, low, high, view, expected) => {
    expect(frequencyBand(low, high, view)).toEqual(expected);
  });
});

function dragging(
  state: CursorState,
  from: [number, number],
  to: [number, number],
  channel = 0,
): CursorState {
  const pressed = pointerDown(state, pointerAt(...from, { channel }), QUIET).state;
  return pointerMove(pressed, pointerAt(...to, { channel })).state;
}

describe("selectionStyle", () => {
  const banded: CursorState = {
    ...INITIAL_CURSOR_STATE,
    temporalSelection: { start: 4, end: 7, channel: 0, frequencyMin: 20_000, frequencyMax: 60_000 },
  };

  test.each([
    [
      "a stored selection on its spectrogram is cut to its band",
      banded,
      "spectrogram",
      0,
      { leftPercent: 20, widthPercent: 30, topPercent: 40, heightPercent: 40 },
    ],
    [
      "and shows full height on the oscillogram",
      banded,
      "waveform",
      0,
      { leftPercent: 20, widthPercent: 30, topPercent: 0, heightPercent: 100 },
    ],
    ["not on another channel", banded, "spectrogram", 1, null],
    [
      "a selection without channel shows on every channel",
      { ...INITIAL_CURSOR_STATE, temporalSelection: { start: 1, end: 4, channel: null } },
      "spectrogram",
      1,
      { leftPercent: 0, widthPercent: 20, topPercent: 0, heightPercent: 100 },
    ],
    [
      "a selection wholly outside the view shows nothing",
      { ...INITIAL_CURSOR_STATE, temporalSelection: { start: 13, end: 14, channel: null } },
      "spectrogram",
      0,
      null,
    ],
    [
      "a measure-mode box follows the pointer while dragging",
      dragging({ ...INITIAL_CURSOR_STATE, mode: "measure" }, [400, 300], [100, 100]),
      "spectrogram",
      0,
      { leftPercent: 10, widthPercent: 30, topPercent: 20, heightPercent: 40 },
    ],
    [
      "a navigate-mode drag spans the time, full height, over the stored selection",
      dragging(banded, [100, 300], [400, 100]),
      "spectrogram",
      0,
      { leftPercent: 10, widthPercent: 30, topPercent: 0, heightPercent: 100 },
    ],
    [
      "a drag on channel 1 leaves channel 0 its stored selection",
      dragging(banded, [100, 300], [400, 100], 1),
      "spectrogram",
      0,
      { leftPercent: 20, widthPercent: 30, topPercent: 40, heightPercent: 40 },
    ],
    [
      "a handle drag keeps the band",
      pointerMove(resizeSelection(banded, pointerAt(500, 10), "end", TEST_VIEW), pointerAt(900, 10))
        .state,
      "spectrogram",
      0,
      { leftPercent: 20, widthPercent: 70, topPercent: 40, heightPercent: 40 },
    ],
  ] as const)("%s", (_name, state, graph, channel, expected) => {
    const style = selectionStyle(state, TEST_VIEW, graph, channel);
    if (expected === null) expect(style).toBeNull();
    else
      for (const [key, value] of Object.entries(expected))
        expect(style?.[key as keyof typeof expected]).toBeCloseTo(value, 9);
  });
});

describe("handles, marker, playhead and cross", () => {
  const selected: CursorState = {
    ...INITIAL_CURSOR_STATE,
    temporalSelection: {
      start: 4,
      end: 20,
      channel: 1,
      frequencyMin: 50_000,
      frequencyMax: 100_000,
    },
  };

  it("puts handles on the selection's edges inside the view, in its band, on its channel only", () => {
    expect(selectionHandleStyle(selected, TEST_VIEW, "start", "spectrogram", 1)).toEqual({
      leftPercent: 20,
      topPercent: 0,
      heightPercent: 50,
    });
    expect(selectionHandleStyle(selected, TEST_VIEW, "start", "waveform", 1)).toEqual({
      leftPercent: 20,
      topPercent: 0,
      heightPercent: 100,
    });
    expect(selectionHandleStyle(selected, TEST_VIEW, "end", "spectrogram", 1)).toBeNull();
    expect(selectionHandleStyle(selected, TEST_VIEW, "start", "spectrogram", 0)).toBeNull();
  });

  it("hides handles during a drag", () => {
    const dragged = dragging(selected, [10, 10], [20, 10], 0);
    expect(selectionHandleStyle(dragged, TEST_VIEW, "start", "spectrogram", 1)).toBeNull();
  });

  test.each([
    ["on the clicked channel", 1, 1, { leftPercent: 30, topPercent: 0, heightPercent: 100 }],
    ["not on another", 1, 0, null],
    [
      "on every channel without a clicked one",
      null,
      0,
      { leftPercent: 30, topPercent: 0, heightPercent: 100 },
    ],
  ])("the marker shows %s", (_name, selectionChannel, channel, expected) => {
    const state = { ...INITIAL_CURSOR_STATE, selectionMarker: 5, selectionChannel };
    expect(selectionMarkerStyle(state, TEST_VIEW, channel)).toEqual(expected);
  });

  test.each([
    ["inside the view", 7, true, 50],
    ["hidden while the playback marker is off", 7, false, null],
    ["not past the view", 12.5, true, null],
  ])("the playhead %s", (_name, time, shown, left) => {
    expect(playheadStyle(time, shown, TEST_VIEW)?.leftPercent ?? null).toBe(left);
  });

  test.each([
    ["in the middle of the view", 7, true, TEST_VIEW, 801, 1, 401],
    ["on a device pixel of a doubled screen", 7, true, TEST_VIEW, 801, 2, 400.5],
    ["at the left edge", 2, true, TEST_VIEW, 640, 1, 0],
    ["at the right edge", 12, true, TEST_VIEW, 640, 1, 640],
    ["nowhere while the marker is off", 7, false, TEST_VIEW, 640, 1, null],
    ["nowhere before the view", 1.9, true, TEST_VIEW, 640, 1, null],
    ["nowhere in an area not laid out yet", 7, true, TEST_VIEW, 0, 1, null],
    ["nowhere in a view without duration", 0, true, { ...TEST_VIEW, duration: 0 }, 640, 1, null],
  ])("the playhead's pixel offset %s", (_name, time, shown, view, width, ratio, offset) => {
    expect(playheadOffset(time, shown, view, width, ratio)).toBe(offset);
  });

  it("answers −1 for the playhead of a view without duration", () => {
    expect(cursorPercent(3, { ...TEST_VIEW, duration: 0 })).toBe(-1);
  });

  test.each([
    [
      "on its spectrogram at its frequency",
      { time: 7, frequency: 75_000 },
      "spectrogram",
      "spectrogram",
      { leftPercent: 50, topPercent: 25 },
    ],
    [
      "halfway up on the oscillogram",
      { time: 3, frequency: null },
      "waveform",
      "waveform",
      { leftPercent: 10, topPercent: 50 },
    ],
    ["not on the other graph", { time: 7, frequency: 75_000 }, "spectrogram", "waveform", null],
  ] as const)("the measurement cross sits %s", (_name, point, placed, graph, expected) => {
    const state = { ...INITIAL_CURSOR_STATE, measurementStart: point, measurementGraph: placed };
    expect(measurementCrossStyle(state, TEST_VIEW, graph)).toEqual(expected);
  });
});
