import { describe, expect, it, test } from "vitest";
import { dispatchViewport } from "../../analysis/viewport";
import { INITIAL_CURSOR_STATE, type CursorMode, type CursorState } from "./cursor-state";
import {
  clearMeasurement,
  clearSelection,
  graphClick,
  pointerDown,
  pointerMove,
  pointerUp,
  resizeSelection,
  selectMode,
  zoomTemporalSelection,
  type CursorContext,
} from "./cursor-transitions";
import { FREQUENCY_FRACTION_LIMIT } from "./graph-point";
import { TEST_VIEW, pointerAt } from "./cursor-test-support";

const QUIET: CursorContext = { heterodyneListening: false, powerSpectrumOpen: false };
const HETERODYNE: CursorContext = { heterodyneListening: true, powerSpectrumOpen: false };

function inMode(mode: CursorMode): CursorState {
  return { ...INITIAL_CURSOR_STATE, mode };
}

/** Press at `from`, move to and release at `to`, as the panel's handlers would. */
function drag(
  state: CursorState,
  from: [number, number],
  to: [number, number],
  options: Parameters<typeof pointerAt>[2] = {},
): CursorState {
  const pressed = pointerDown(state, pointerAt(...from, options), QUIET).state;
  const moved = pointerMove(pressed, pointerAt(...to, options)).state;
  return pointerUp(moved, pointerAt(...to, options), TEST_VIEW, QUIET);
}

describe("pointer to point", () => {
  test.each([
    ["left edge is the view start", 0, 0, 2, 100_000],
    ["middle of the area", 500, 250, 7, 50_000],
    ["time runs on past the right edge", 1500, 100, 17, 80_000],
    ["time runs back before the left edge", -100, 100, 1, 80_000],
    ["above the area is the band's top", 300, -40, 5, 100_000],
    ["the bottom row stays inside the band", 300, 500, 5, 100_000 * (1 - FREQUENCY_FRACTION_LIMIT)],
    ["below the area too", 300, 900, 5, 100_000 * (1 - FREQUENCY_FRACTION_LIMIT)],
  ])("%s", (_name, x, y, time, frequency) => {
    const { point } = pointerAt(x, y);
    expect(point.time).toBeCloseTo(time, 9);
    expect(point.frequency).toBeCloseTo(frequency, 6);
  });

  it("has no frequency on the oscillogram", () => {
    expect(pointerAt(500, 250, { graph: "waveform" }).point).toEqual({ time: 7, frequency: null });
  });
});

describe("releasing a drag", () => {
  test.each([
    ["5 pixels makes nothing", 5, null],
    ["6 pixels makes a selection", 6, { start: 4, end: 4 + 0.06, channel: 0 }],
  ])("%s", (_name, distance, expected) => {
    const released = drag(INITIAL_CURSOR_STATE, [200, 100], [200 + distance, 100]);
    expect(released.drag).toBeNull();
    expect(released.suppressNextClick).toBe(expected !== null);
    if (expected === null) expect(released.temporalSelection).toBeNull();
    else {
      expect(released.temporalSelection?.start).toBeCloseTo(expected.start, 9);
      expect(released.temporalSelection?.end).toBeCloseTo(expected.end, 9);
      expect(released.temporalSelection?.channel).toBe(0);
    }
  });

  it("clamps a release outside the area to its border and keeps the drag's channel", () => {
    const released = drag(INITIAL_CURSOR_STATE, [900, 100], [1400, 100], { channel: 1 });
    expect(released.temporalSelection).toMatchObject({ start: 11, channel: 1 });
    expect(released.temporalSelection?.end).toBeCloseTo(12, 9);
  });

  it("leaves a selection made before untouched after a short release", () => {
    const selected = drag(INITIAL_CURSOR_STATE, [100, 100], [300, 100]);
    const after = drag({ ...selected, suppressNextClick: false }, [600, 100], [603, 100]);
    expect(after.temporalSelection).toEqual(selected.temporalSelection);
  });

  it("clears the marker when it makes a selection", () => {
    const released = drag({ ...INITIAL_CURSOR_STATE, selectionMarker: 3 }, [0, 0], [100, 0]);
    expect(released.selectionMarker).toBeNull();
  });

  it("ignores a release on another graph", () => {
    const pressed = pointerDown(INITIAL_CURSOR_STATE, pointerAt(100, 100), QUIET).state;
    const released = pointerUp(
      pressed,
      pointerAt(400, 100, { graph: "waveform" }),
      TEST_VIEW,
      QUIET,
    );
    expect(released).toBe(pressed);
  });
});

describe("measure-mode boxes", () => {
  test.each([
    // 100 … 300 px down a 500 px area over 0 … 100 kHz.
    [
      "a box gives its band",
      [100, 100],
      [400, 300],
      { frequencyMin: 40_000, frequencyMax: 80_000 },
    ],
    ["drawn upwards too", [400, 300], [100, 100], { frequencyMin: 40_000, frequencyMax: 80_000 }],
    [
      "5 pixels high is flat: the whole band",
      [100, 100],
      [400, 105],
      { frequencyMin: 0, frequencyMax: 100_000 },
    ],
    [
      "6 pixels high is a band",
      [100, 100],
      [400, 106],
      { frequencyMin: 78_800, frequencyMax: 80_000 },
    ],
    [
      "a release below the area stops at its bottom",
      [100, 400],
      [400, 900],
      { frequencyMin: 0, frequencyMax: 20_000 },
    ],
  ] as const)("%s", (_name, from, to, band) => {
    const released = drag(inMode("measure"), [...from], [...to]);
    expect(released.temporalSelection?.frequencyMin).toBeCloseTo(band.frequencyMin, 6);
    expect(released.temporalSelection?.frequencyMax).toBeCloseTo(band.frequencyMax, 6);
  });

  it("gives no band on the oscillogram or in navigate mode", () => {
    const onOscillogram = drag(inMode("measure"), [100, 100], [400, 300], { graph: "waveform" });
    const navigating = drag(inMode("navigate"), [100, 100], [400, 300]);
    for (const state of [onOscillogram, navigating]) {
      expect(state.temporalSelection).not.toBeNull();
      expect(state.temporalSelection?.frequencyMin).toBeUndefined();
    }
  });

  it("keeps the reference point of the press after the box is drawn and its click suppressed", () => {
    const released = drag(inMode("measure"), [100, 100], [400, 300]);
    const clicked = graphClick(released, pointerAt(400, 300), QUIET).state;
    expect(clicked.measurementStart).toEqual(pointerAt(100, 100).point);
    expect(clicked.measurementGraph).toBe("spectrogram");
    expect(clicked.temporalSelection).toEqual(released.temporalSelection);
  });

  it("a press clears the selection and the marker and sets the reference point", () => {
    const before = {
      ...inMode("measure"),
      selectionMarker: 4,
      temporalSelection: { start: 3, end: 4, channel: null },
    };
    const pressed = pointerDown(before, pointerAt(500, 250, { graph: "waveform" }), QUIET).state;
    expect(pressed).toMatchObject({
      temporalSelection: null,
      selectionMarker: null,
      measurementStart: { time: 7, frequency: null },
      measurementGraph: "waveform",
    });
  });
});

describe("handle drags", () => {
  const selected: CursorState = {
    ...INITIAL_CURSOR_STATE,
    temporalSelection: { start: 4, end: 6, channel: 0, frequencyMin: 10_000, frequencyMax: 20_000 },
  };

  function resize(state: CursorState, handle: "start" | "end", from: number, to: number) {
    const pressed = resizeSelection(state, pointerAt(from, 100), handle, TEST_VIEW);
    const moved = pointerMove(pressed, pointerAt(to, 100)).state;
    return pointerUp(moved, pointerAt(to, 100), TEST_VIEW, QUIET);
  }

  it("moves the grabbed edge, keeps the opposite one and the band", () => {
    const resized = resize(selected, "end", 400, 700);
    expect(resized.temporalSelection).toMatchObject({
      start: 4,
      channel: 0,
      frequencyMin: 10_000,
      frequencyMax: 20_000,
    });
    expect(resized.temporalSelection?.end).toBeCloseTo(9, 9);
  });

  it("passing the anchor swaps the edges", () => {
    const resized = resize(selected, "start", 200, 600);
    expect(resized.temporalSelection?.start).toBeCloseTo(6, 9);
    expect(resized.temporalSelection?.end).toBeCloseTo(8, 9);
  });

  test.each([
    [
      "an anchor left of the view cuts the selection at the view's start",
      { start: -3, end: 5 },
      "end",
      500,
      [2, 7],
    ],
    [
      "an anchor right of the view cuts it at the view's end",
      { start: 4, end: 20 },
      "start",
      500,
      [7, 12],
    ],
  ] as const)("%s", (_name, span, handle, to, [start, end]) => {
    const state = { ...INITIAL_CURSOR_STATE, temporalSelection: { ...span, channel: 0 } };
    const pressed = resizeSelection(state, pointerAt(100, 100), handle, TEST_VIEW);
    expect(pressed.drag?.startX).toBeCloseTo(handle === "end" ? -500 : 1800, 9);
    const resized = resize(state, handle, 100, to);
    expect(resized.temporalSelection?.start).toBeCloseTo(start, 9);
    expect(resized.temporalSelection?.end).toBeCloseTo(end, 9);
  });

  it("does nothing without a selection", () => {
    expect(resizeSelection(INITIAL_CURSOR_STATE, pointerAt(100, 100), "end", TEST_VIEW)).toBe(
      INITIAL_CURSOR_STATE,
    );
  });
});

describe("clicks", () => {
  const selected: CursorState = {
    ...INITIAL_CURSOR_STATE,
    temporalSelection: { start: 3, end: 4, channel: 0 },
  };

  it("in navigate mode places the marker on the clicked channel and seeks", () => {
    const { state, effects } = graphClick(selected, pointerAt(500, 10, { channel: 1 }), QUIET);
    expect(state).toMatchObject({
      temporalSelection: null,
      selectionMarker: 7,
      selectionChannel: 1,
    });
    expect(effects).toEqual([{ type: "seek", time: 7 }]);
  });

  it("a 5-pixel drag is followed by that click", () => {
    const released = drag(selected, [500, 10], [505, 10]);
    const { state, effects } = graphClick(released, pointerAt(505, 10), QUIET);
    expect(state.temporalSelection).toBeNull();
    expect(state.selectionMarker).toBeCloseTo(7.05, 9);
    expect(effects).toHaveLength(1);
  });

  it("with the power spectrum open asks for its interval instead of a marker, and still seeks", () => {
    const context = { heterodyneListening: false, powerSpectrumOpen: true };
    const { state, effects } = graphClick(selected, pointerAt(500, 10, { channel: 1 }), context);
    expect(state).toMatchObject({
      temporalSelection: selected.temporalSelection,
      selectionMarker: null,
      selectionChannel: 1,
    });
    expect(effects).toEqual([
      { type: "select-power-spectrum-interval", time: 7, channel: 1 },
      { type: "seek", time: 7 },
    ]);
  });

  it("after a selection is suppressed once", () => {
    const released = drag(INITIAL_CURSOR_STATE, [100, 10], [300, 10]);
    const first = graphClick(released, pointerAt(300, 10), QUIET);
    expect(first.effects).toEqual([]);
    expect(first.state.temporalSelection).toEqual(released.temporalSelection);
    expect(graphClick(first.state, pointerAt(300, 10), QUIET).state.temporalSelection).toBeNull();
  });

  it("in measure mode moves the reference point without seeking", () => {
    const { state, effects } = graphClick(
      { ...selected, mode: "measure" },
      pointerAt(500, 250),
      QUIET,
    );
    expect(state).toMatchObject({
      temporalSelection: null,
      measurementStart: { time: 7, frequency: 50_000 },
    });
    expect(effects).toEqual([]);
  });
});

describe("heterodyne listening", () => {
  it("on a spectrogram, press, move and click only tune", () => {
    const pressed = pointerDown(INITIAL_CURSOR_STATE, pointerAt(100, 250), HETERODYNE);
    expect(pressed.effects).toEqual([{ type: "tune-heterodyne", frequency: 50_000 }]);
    expect(pressed.state.drag).toBeNull();
    const moved = pointerMove(pressed.state, pointerAt(300, 100));
    expect(moved.effects).toEqual([{ type: "tune-heterodyne", frequency: 80_000 }]);
    const released = pointerUp(moved.state, pointerAt(300, 100), TEST_VIEW, HETERODYNE);
    expect(released.heterodyneDragging).toBe(false);
    expect(released.temporalSelection).toBeNull();
    expect(graphClick(released, pointerAt(300, 100), HETERODYNE)).toEqual({
      state: released,
      effects: [],
    });
  });

  it("leaves the oscillogram its usual behaviour", () => {
    const pressed = pointerDown(
      INITIAL_CURSOR_STATE,
      pointerAt(100, 50, { graph: "waveform" }),
      HETERODYNE,
    );
    expect(pressed.effects).toEqual([]);
    expect(pressed.state.drag?.kind).toBe("create");
  });
});

it("ignores buttons other than the primary one", () => {
  expect(pointerDown(INITIAL_CURSOR_STATE, pointerAt(1, 1, { button: 2 }), QUIET).state).toBe(
    INITIAL_CURSOR_STATE,
  );
});

describe("zoom to selection", () => {
  const view = { ...TEST_VIEW, frequencyMax: 192_000 };

  test.each([
    [
      "a time selection keeps the band",
      { start: 3, end: 3.5, channel: 0 },
      { start: 3, duration: 0.5, frequencyMin: 0, frequencyMax: 192_000 },
    ],
    [
      "a time-frequency selection takes its band",
      { start: 3, end: 3.5, channel: 0, frequencyMin: 20_000, frequencyMax: 60_000 },
      { start: 3, duration: 0.5, frequencyMin: 20_000, frequencyMax: 60_000 },
    ],
    [
      "an empty band is not taken",
      { start: 3, end: 3.5, channel: 0, frequencyMin: 20_000, frequencyMax: 20_000 },
      { start: 3, duration: 0.5, frequencyMin: 0, frequencyMax: 192_000 },
    ],
  ])("%s", (_name, selection, expected) => {
    const before: CursorState = {
      ...INITIAL_CURSOR_STATE,
      temporalSelection: selection,
      selectionMarker: 1,
      measurementStart: { time: 1, frequency: null },
      measurementGraph: "waveform",
    };
    const { state, viewportActions } = zoomTemporalSelection(before);
    expect(viewportActions.reduce(dispatchViewport, view)).toEqual(expected);
    expect(state).toMatchObject({
      temporalSelection: null,
      selectionMarker: null,
      measurementStart: null,
    });
  });

  it("does nothing without a selection", () => {
    expect(zoomTemporalSelection(INITIAL_CURSOR_STATE)).toEqual({
      state: INITIAL_CURSOR_STATE,
      viewportActions: [],
    });
  });
});

describe("clearing", () => {
  const busy: CursorState = {
    ...INITIAL_CURSOR_STATE,
    mode: "measure",
    temporalSelection: { start: 1, end: 2, channel: null },
    selectionMarker: 1.5,
    selectionChannel: 1,
    measurementStart: { time: 1, frequency: 1000 },
    measurementGraph: "spectrogram",
    selectionTooltip: { x: 1, y: 2, time: 1, frequency: null },
    drag: pointerDown(INITIAL_CURSOR_STATE, pointerAt(1, 1), QUIET).state.drag,
  };
  const cleared = { temporalSelection: null, selectionMarker: null, measurementStart: null };

  test.each([
    [
      "selecting a mode, even the same one",
      (s: CursorState) => selectMode(s, "measure"),
      { ...cleared, mode: "measure", selectionTooltip: null, drag: null },
    ],
    ["clear selection", clearSelection, { ...cleared, drag: busy.drag }],
    [
      "clear measurement keeps the selection",
      clearMeasurement,
      { measurementStart: null, temporalSelection: busy.temporalSelection, selectionMarker: 1.5 },
    ],
  ] as const)("%s", (_name, transition, expected) => {
    expect(transition(busy)).toMatchObject(expected);
  });
});
