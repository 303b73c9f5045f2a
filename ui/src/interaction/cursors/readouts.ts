// The texts of the measurement bar, the measure tooltip and the selection tooltip, composed from
// the cursor state through the display formatters (which apply the interpretation factor). The
// labels are looked up by the components; here are only the values.

import type { DisplayFormatters } from "../../analysis/interpretation";
import { hasFrequencyBand, type CursorState } from "./cursor-state";

export interface MeasurementBarInputs {
  readonly playbackTime: number;
  readonly documentDuration: number;
  /** Hertz on the shown scale while heterodyne listening is on, else null. */
  readonly heterodyneFrequency: number | null;
}

export interface SelectionReadout {
  readonly start: string;
  readonly end: string;
  /** Absent for a time-frequency selection, whose length shows as Δt. */
  readonly duration: string | null;
}

export interface MeasurementBarReadouts {
  readonly playback: string;
  readonly documentDuration: string;
  readonly cursor: string;
  readonly frequency: string;
  readonly heterodyne: string | null;
  readonly selection: SelectionReadout | null;
  /** Δt and Δf, or null when there is nothing to measure. */
  readonly delta: { readonly time: string; readonly bandwidth: string } | null;
  readonly canClearMeasurement: boolean;
}

const NO_VALUE = "—";

export function measurementBarReadouts(
  state: CursorState,
  inputs: MeasurementBarInputs,
  display: DisplayFormatters,
  formatShownFrequency: (hertz: number | null) => string,
): MeasurementBarReadouts {
  const hover = state.hoverPoint;
  const selection = state.temporalSelection;
  const banded = selection !== null && hasFrequencyBand(selection);
  let delta: MeasurementBarReadouts["delta"] = null;
  if (selection !== null && hasFrequencyBand(selection)) {
    delta = {
      time: display.displayDurationMs(selection.end - selection.start),
      bandwidth: display.displayFrequency(selection.frequencyMax - selection.frequencyMin),
    };
  } else if (state.measurementStart !== null && hover !== null) {
    const start = state.measurementStart;
    delta = {
      time: display.displayDurationMs(Math.abs(hover.time - start.time)),
      bandwidth:
        hover.frequency === null || start.frequency === null
          ? NO_VALUE
          : display.displayFrequency(Math.abs(hover.frequency - start.frequency)),
    };
  }
  return {
    playback: display.displayTime(inputs.playbackTime),
    documentDuration: display.displayTime(inputs.documentDuration),
    cursor: hover === null ? NO_VALUE : display.displayTime(hover.time, true),
    frequency: hover === null ? NO_VALUE : display.displayFrequency(hover.frequency),
    heterodyne:
      inputs.heterodyneFrequency === null ? null : formatShownFrequency(inputs.heterodyneFrequency),
    selection:
      selection === null
        ? null
        : {
            start: display.displayTime(selection.start, true),
            end: display.displayTime(selection.end, true),
            duration: banded ? null : display.displayDurationMs(selection.end - selection.start),
          },
    delta,
    canClearMeasurement: state.measurementStart !== null,
  };
}

export interface MeasureTooltipText {
  readonly time: string;
  readonly frequency: string | null;
}

export function measureTooltipText(
  state: CursorState,
  display: DisplayFormatters,
): MeasureTooltipText | null {
  const point = state.measurementStart;
  if (point === null) return null;
  return {
    time: display.displayTime(point.time, true),
    frequency: point.frequency === null ? null : display.displayFrequency(point.frequency),
  };
}

export interface SelectionTooltipText {
  readonly x: number;
  readonly y: number;
  readonly time: string;
  readonly selection: {
    readonly start: string;
    readonly end: string;
    readonly length: string;
  } | null;
}

/** Shown in navigate mode only, while the pointer is over a graph. */
export function selectionTooltipText(
  state: CursorState,
  display: DisplayFormatters,
): SelectionTooltipText | null {
  const tooltip = state.selectionTooltip;
  if (state.mode !== "navigate" || tooltip === null) return null;
  const selection = state.temporalSelection;
  return {
    x: tooltip.x,
    y: tooltip.y,
    time: display.displayTime(tooltip.time, true),
    selection:
      selection === null
        ? null
        : {
            start: display.displayTime(selection.start, true),
            end: display.displayTime(selection.end, true),
            length: display.displayDurationMs(selection.end - selection.start),
          },
  };
}
