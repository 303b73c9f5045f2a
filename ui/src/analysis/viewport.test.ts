import { describe, expect, it } from "vitest";
import {
  ZOOM_IN_FACTOR,
  ZOOM_OUT_FACTOR,
  canZoomOut,
  clampFrequencyBand,
  createInitialViewport,
  dispatchViewport,
  graphDefaultDurationMs,
  initialViewDuration,
  sequenceBoundaryStart,
  visibleEnd,
  zoomAction,
  type Viewport,
  type ViewportAction,
} from "./viewport";

function view(start: number, duration: number, frequencyMin = 0, frequencyMax = 22_050): Viewport {
  return { start, duration, frequencyMin, frequencyMax };
}

describe("zoom", () => {
  it.each([
    {
      label: "in about the playback position when it is in view",
      from: view(20, 10),
      action: zoomAction(ZOOM_IN_FACTOR, 60, 22),
      start: 21,
      duration: 5,
    },
    {
      label: "in about the centre when the position is outside the view",
      from: view(20, 10),
      action: zoomAction(ZOOM_IN_FACTOR, 60, 45),
      start: 22.5,
      duration: 5,
    },
    {
      label: "out past the document's length to exactly the whole document",
      from: view(20, 40),
      action: zoomAction(ZOOM_OUT_FACTOR, 60, 30),
      start: 0,
      duration: 60,
    },
    {
      label: "out near the end, pulled back inside the document",
      from: view(50, 10),
      action: zoomAction(ZOOM_OUT_FACTOR, 60, 59),
      start: 40,
      duration: 20,
    },
    {
      label: "from an unset duration, taken as the whole document",
      from: view(0, 0),
      action: zoomAction(ZOOM_IN_FACTOR, 8, 2),
      start: 1,
      duration: 4,
    },
    {
      label: "in a document shorter than 1 ms to a 1 ms view",
      from: view(0, 0.0004),
      action: zoomAction(ZOOM_IN_FACTOR, 0.0004, 0),
      start: 0,
      duration: 0.001,
    },
  ])("zooms $label", ({ from, action, start, duration }) => {
    const next = dispatchViewport(from, action);
    expect(next.start).toBeCloseTo(start, 12);
    expect(next.duration).toBeCloseTo(duration, 12);
    expect([next.frequencyMin, next.frequencyMax]).toEqual([from.frequencyMin, from.frequencyMax]);
  });

  it("stops zooming in at 1 ms", () => {
    let current = view(0, 10);
    for (let i = 0; i < 30; i += 1) {
      current = dispatchViewport(current, zoomAction(ZOOM_IN_FACTOR, 10, 3));
    }
    expect(current.duration).toBe(0.001);
    expect(current.start).toBeLessThanOrEqual(3);
    expect(current.start + current.duration).toBeGreaterThanOrEqual(3);
  });

  it("shows the whole document after zooming in and out again, so Full view is off", () => {
    const zoomedIn = dispatchViewport(view(0, 7), zoomAction(ZOOM_IN_FACTOR, 7, 1));
    const back = dispatchViewport(zoomedIn, zoomAction(ZOOM_OUT_FACTOR, 7, 1));
    expect(back).toEqual(view(0, 7));
    expect(canZoomOut(back, 7, 44_100)).toBe(false);
  });
});

describe("dispatchViewport", () => {
  it.each<{ label: string; from: Viewport; action: ViewportAction; expected: Viewport }>([
    {
      label: "shift right clamped at the end",
      from: view(17, 4),
      action: { type: "shift", direction: 1, totalDuration: 20 },
      expected: view(16, 4),
    },
    {
      label: "shift left clamped at 0",
      from: view(3, 4),
      action: { type: "shift", direction: -1, totalDuration: 20 },
      expected: view(0, 4),
    },
    {
      label: "shift right by a whole view",
      from: view(2, 4),
      action: { type: "shift", direction: 1, totalDuration: 20 },
      expected: view(6, 4),
    },
    {
      label: "shift in an empty document",
      from: view(0, 0),
      action: { type: "shift", direction: 1, totalDuration: 0 },
      expected: view(0, 0),
    },
    {
      label: "zoom in an empty document",
      from: view(0, 0),
      action: zoomAction(ZOOM_IN_FACTOR, 0, 0),
      expected: view(0, 0),
    },
    {
      label: "reset to the whole band",
      from: view(5, 1, 1000, 2000),
      action: { type: "reset", duration: 30, sampleRate: 384_000 },
      expected: view(0, 30, 0, 192_000),
    },
    {
      label: "reset-sequence bounding a stored band to the new Nyquist",
      from: view(5, 1, 10_000, 30_000),
      action: { type: "reset-sequence", duration: 3, sampleRate: 44_100 },
      expected: view(0, 3, 10_000, 22_050),
    },
    {
      label: "reset-sequence from an unset band",
      from: view(0, 0, 0, 0),
      action: { type: "reset-sequence", duration: 3, sampleRate: 44_100 },
      expected: view(0, 3, 0, 22_050),
    },
    {
      label: "show-sequence keeping the band",
      from: view(5, 1, 100, 200),
      action: { type: "show-sequence", totalDuration: 12 },
      expected: view(0, 12, 100, 200),
    },
    {
      label: "fit-duration keeping a view that still fits",
      from: view(2, 3, 100, 20_000),
      action: { type: "fit-duration", totalDuration: 10, sampleRate: 48_000 },
      expected: view(2, 3, 100, 20_000),
    },
    {
      label: "fit-duration shortening the view and bounding the band",
      from: view(8, 6, 30_000, 40_000),
      action: { type: "fit-duration", totalDuration: 4, sampleRate: 44_100 },
      expected: view(0, 4, 22_050, 22_050),
    },
    {
      label: "fit-duration pulling the start back inside",
      from: view(8, 2, 0, 0),
      action: { type: "fit-duration", totalDuration: 5, sampleRate: 8000 },
      expected: view(3, 2, 0, 4000),
    },
    {
      label: "fit-duration of a blank file",
      from: view(8, 2, 0, 0),
      action: { type: "fit-duration", totalDuration: 0, sampleRate: 38_400 },
      expected: view(0, 0, 0, 19_200),
    },
    {
      label: "set-start without clamping",
      from: view(0, 2),
      action: { type: "set-start", start: -4 },
      expected: view(-4, 2),
    },
    {
      label: "set-duration without clamping",
      from: view(0, 2),
      action: { type: "set-duration", duration: 500 },
      expected: view(0, 500),
    },
    {
      label: "set-frequency-min",
      from: view(0, 2),
      action: { type: "set-frequency-min", frequencyMin: 7 },
      expected: view(0, 2, 7),
    },
    {
      label: "set-frequency-max",
      from: view(0, 2),
      action: { type: "set-frequency-max", frequencyMax: 9 },
      expected: view(0, 2, 0, 9),
    },
  ])("$label", ({ from, action, expected }) => {
    expect(dispatchViewport(from, action)).toEqual(expected);
  });

  it("starts empty with the stored band", () => {
    expect(createInitialViewport()).toEqual(view(0, 0, 0, 0));
    expect(createInitialViewport(1000, 5000)).toEqual(view(0, 0, 1000, 5000));
  });
});

describe("clampFrequencyBand", () => {
  it.each([
    { min: 10_000, max: 30_000, rate: 44_100, band: [10_000, 22_050] },
    { min: 0, max: 0, rate: 44_100, band: [0, 22_050] },
    { min: 30_000, max: 40_000, rate: 44_100, band: [22_049, 22_050] },
    { min: 500, max: 500, rate: 44_100, band: [500, 501] },
    { min: 800, max: 300, rate: 44_100, band: [800, 801] },
    { min: -50, max: 1000, rate: 44_100, band: [0, 1000] },
    { min: 100, max: 200, rate: 0, band: [0, 0] },
    { min: 0.2, max: 0, rate: 1, band: [0, 0.5] },
  ])("bounds $min–$max Hz at $rate Hz to $band", ({ min, max, rate, band }) => {
    const clamped = clampFrequencyBand(min, max, rate);
    expect([clamped.frequencyMin, clamped.frequencyMax]).toEqual(band);
  });
});

describe("view queries", () => {
  it.each([
    { label: "the whole document and band", v: view(0, 10, 0, 22_050), expected: false },
    { label: "part of the duration", v: view(0, 5, 0, 22_050), expected: true },
    { label: "a raised minimum", v: view(0, 10, 100, 22_050), expected: true },
    { label: "a lowered maximum", v: view(0, 10, 0, 20_000), expected: true },
  ])("canZoomOut with $label is $expected", ({ v, expected }) => {
    expect(canZoomOut(v, 10, 44_100)).toBe(expected);
  });

  it.each([
    { duration: 120, ms: 5000, expected: 5 },
    { duration: 2, ms: 5000, expected: 2 },
    { duration: 120, ms: 0, expected: 120 },
    { duration: 0, ms: 5000, expected: 0 },
    { duration: Number.POSITIVE_INFINITY, ms: 5000, expected: 0 },
    { duration: Number.NaN, ms: 0, expected: 0 },
  ])("initial duration of $duration s with a $ms ms default is $expected", (c) => {
    expect(initialViewDuration(c.duration, c.ms)).toBe(c.expected);
  });

  it.each([
    { graphs: { showSpectrogram: true, showWaveform: false }, expected: 1500 },
    { graphs: { showSpectrogram: true, showWaveform: true }, expected: 1500 },
    { graphs: { showSpectrogram: false, showWaveform: true }, expected: 200 },
  ])("takes the default duration for $graphs", ({ graphs, expected }) => {
    expect(graphDefaultDurationMs(graphs, 1500, 200)).toBe(expected);
  });

  it("computes the visible end and the boundary starts", () => {
    expect(visibleEnd(view(8, 4), 10)).toBe(10);
    expect(visibleEnd(view(2, 4), 10)).toBe(6);
    expect(sequenceBoundaryStart("start", 10, 4)).toBe(0);
    expect(sequenceBoundaryStart("end", 10, 4)).toBe(6);
    expect(sequenceBoundaryStart("end", 3, 4)).toBe(0);
  });
});
