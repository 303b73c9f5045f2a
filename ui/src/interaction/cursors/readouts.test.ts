import { describe, expect, it, test } from "vitest";
import {
  createDisplayFormatters,
  frequencyInterpretationFactor,
} from "../../analysis/interpretation";
import { formatClock, formatFrequency } from "../../i18n/formatters";
import { INITIAL_CURSOR_STATE, type CursorState } from "./cursor-state";
import {
  measureTooltipText,
  measurementBarReadouts,
  selectionTooltipText,
  type MeasurementBarInputs,
} from "./readouts";

// Both files are read with F = 10: one declared at 384 kHz with the ×10 factor, one declared
// at 38,400 Hz (a 384 kHz recording stored slowed down ten times) with the ×10 factor.
const FILES = [
  ["a 384 kHz file stored ×10", frequencyInterpretationFactor(384_000, 384_000, 10)],
  ["a 38,400 Hz file stored ×10", frequencyInterpretationFactor(38_400, 38_400, 10)],
] as const;

const PLAIN = createDisplayFormatters(1, formatClock, formatFrequency);
const INPUTS: MeasurementBarInputs = {
  playbackTime: 12.5,
  documentDuration: 80,
  heterodyneFrequency: null,
};

function bar(state: CursorState, factor = 1, inputs = INPUTS) {
  return measurementBarReadouts(
    state,
    inputs,
    createDisplayFormatters(factor, formatClock, formatFrequency),
    formatFrequency,
  );
}

describe.each(FILES)("readouts of %s", (_name, factor) => {
  const state: CursorState = {
    ...INITIAL_CURSOR_STATE,
    hoverPoint: { time: 2.5, frequency: 4_500 },
    measurementStart: { time: 1.25, frequency: 3_000 },
    measurementGraph: "spectrogram",
  };

  it("divides times and multiplies frequencies by 10", () => {
    expect(factor).toBe(10);
    expect(bar(state, factor)).toEqual({
      playback: "00:01.250",
      documentDuration: "00:08.000",
      cursor: "00:00.25000",
      frequency: "45.00 kHz",
      heterodyne: null,
      selection: null,
      delta: { time: "125.00 ms", bandwidth: "15.00 kHz" },
      canClearMeasurement: true,
    });
  });

  it("gives a time-frequency selection's length and bandwidth instead of the pointer's", () => {
    const selected = {
      ...state,
      temporalSelection: {
        start: 1,
        end: 1.0375,
        channel: 0,
        frequencyMin: 2_000,
        frequencyMax: 5_500,
      },
    };
    expect(bar(selected, factor)).toMatchObject({
      selection: { start: "00:00.10000", end: "00:00.10375", duration: null },
      delta: { time: "3.75 ms", bandwidth: "35.00 kHz" },
    });
  });

  it("writes the measure tooltip and the selection tooltip on the shown scale", () => {
    const display = createDisplayFormatters(factor, formatClock, formatFrequency);
    expect(measureTooltipText(state, display)).toEqual({
      time: "00:00.12500",
      frequency: "30.00 kHz",
    });
    const hovering = {
      ...state,
      selectionTooltip: { x: 5, y: 6, time: 3, frequency: null },
      temporalSelection: { start: 1, end: 2, channel: null },
    };
    expect(selectionTooltipText(hovering, display)).toEqual({
      x: 5,
      y: 6,
      time: "00:00.30000",
      selection: { start: "00:00.10000", end: "00:00.20000", length: "100.00 ms" },
    });
  });
});

describe("measurement bar", () => {
  test.each([
    [
      "nothing hovered",
      INITIAL_CURSOR_STATE,
      { cursor: "—", frequency: "—", delta: null, canClearMeasurement: false },
    ],
    [
      "over the oscillogram the frequency is a dash, and so is Δf from a spectrogram point",
      {
        ...INITIAL_CURSOR_STATE,
        hoverPoint: { time: 3, frequency: null },
        measurementStart: { time: 1, frequency: 2_000 },
        measurementGraph: "spectrogram",
      },
      { cursor: "00:03.00000", frequency: "—", delta: { time: "2000.00 ms", bandwidth: "—" } },
    ],
    [
      "Δt and Δf are distances whichever side the pointer is",
      {
        ...INITIAL_CURSOR_STATE,
        hoverPoint: { time: 1, frequency: 2_000 },
        measurementStart: { time: 1.5, frequency: 3_000 },
        measurementGraph: "spectrogram",
      },
      { delta: { time: "500.00 ms", bandwidth: "1.00 kHz" } },
    ],
    [
      "a time selection shows its duration and no Δ without a measurement point",
      {
        ...INITIAL_CURSOR_STATE,
        hoverPoint: { time: 1, frequency: 2_000 },
        temporalSelection: { start: 1, end: 1.5, channel: null },
      },
      {
        selection: { start: "00:01.00000", end: "00:01.50000", duration: "500.00 ms" },
        delta: null,
      },
    ],
  ] as const)("%s", (_name, state, expected) => {
    expect(bar(state)).toMatchObject(expected);
  });

  it("shows the heterodyne frequency as given, on the shown scale", () => {
    expect(
      bar(INITIAL_CURSOR_STATE, 10, { ...INPUTS, heterodyneFrequency: 45_000 }).heterodyne,
    ).toBe("45.00 kHz");
  });
});

it("has no selection tooltip in measure mode or off the graphs", () => {
  const tooltip = { x: 1, y: 1, time: 1, frequency: null };
  expect(
    selectionTooltipText(
      { ...INITIAL_CURSOR_STATE, mode: "measure", selectionTooltip: tooltip },
      PLAIN,
    ),
  ).toBeNull();
  expect(selectionTooltipText(INITIAL_CURSOR_STATE, PLAIN)).toBeNull();
});
