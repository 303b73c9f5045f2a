// The measurement bar under the graphs: playback time and duration, pointer time and
// frequency, heterodyne frequency, the selection and the Δt / Δf measurement, and the button
// that clears the measurement point. Values come from the readouts module. The playback time
// follows the heard time at a reading pace, not once per display frame.

import { useEffect, useState } from "react";
import type { DisplayFormatters } from "../../analysis/interpretation";
import { formatFrequency } from "../../i18n/formatters";
import { useLocalization } from "../../i18n/localization-context";
import type { CursorStore } from "./cursor-store";
import { BROWSER_PACE_CLOCK, pacedCalls } from "./paced-calls";
import type { PlayheadSource } from "./playhead-line";
import { measurementBarReadouts, type MeasurementBarInputs } from "./readouts";
import { useCursorState } from "./use-cursor-state";
import "./cursors.css";

export interface MeasurementBarProps extends Omit<MeasurementBarInputs, "playbackTime"> {
  readonly store: CursorStore;
  readonly display: DisplayFormatters;
  readonly playhead: PlayheadSource;
}

/** Five readings a second keep the time readable while it runs and leave the frames alone. */
const PLAYBACK_READOUT_INTERVAL_MS = 200;

function usePlaybackTimeReadout(source: PlayheadSource): number {
  const [time, setTime] = useState(() => source.getSnapshot().currentTime);
  useEffect(() => {
    const paced = pacedCalls(
      PLAYBACK_READOUT_INTERVAL_MS,
      () => setTime(source.getSnapshot().currentTime),
      BROWSER_PACE_CLOCK,
    );
    const unsubscribe = source.subscribe(paced.notify);
    paced.notify();
    return () => {
      unsubscribe();
      paced.cancel();
    };
  }, [source]);
  return time;
}

function Readout(props: { label: string; value: string }) {
  return (
    <span className="measurement-readout">
      {props.label} <output>{props.value}</output>
    </span>
  );
}

export function MeasurementBar(props: MeasurementBarProps) {
  const { t } = useLocalization();
  const playbackTime = usePlaybackTimeReadout(props.playhead);
  const readouts = measurementBarReadouts(
    useCursorState(props.store),
    { ...props, playbackTime },
    props.display,
    formatFrequency,
  );
  const { selection, delta } = readouts;
  return (
    <div className="measurement-bar" role="group" aria-label={t("aria.measurementBar")}>
      <span className="measurement-readout">
        <output>{readouts.playback}</output> / <output>{readouts.documentDuration}</output>
      </span>
      <span aria-hidden="true">|</span>
      <Readout label={t("workspace.measurement.cursor")} value={readouts.cursor} />
      <Readout label={t("workspace.measurement.frequency")} value={readouts.frequency} />
      {readouts.heterodyne !== null && (
        <Readout label={t("workspace.measurement.heterodyne")} value={readouts.heterodyne} />
      )}
      {selection !== null && (
        <span className="measurement-readout">
          {t("workspace.selection.range")} <output>{selection.start}</output>{" "}
          {t("workspace.selection.rangeSeparator")} <output>{selection.end}</output>
        </span>
      )}
      {selection?.duration != null && (
        <Readout label={t("workspace.selection.duration")} value={selection.duration} />
      )}
      {delta !== null && (
        <Readout label={t("workspace.measurement.deltaTime")} value={delta.time} />
      )}
      {delta !== null && (
        <Readout label={t("workspace.measurement.bandwidth")} value={delta.bandwidth} />
      )}
      {readouts.canClearMeasurement && (
        <button
          type="button"
          className="measurement-clear"
          onClick={() => props.store.clearMeasurement()}
        >
          {t("workspace.measurement.clear")}
        </button>
      )}
    </div>
  );
}
