// The heterodyne reference on a spectrogram panel: a horizontal line across the drawing area at
// the tuned frequency, with its value near the right end. It only places itself; tuning lives
// in the playback controller and the pointer handlers.

import { formatFrequency } from "../../i18n/formatters";
import { markerTopPercent } from "./heterodyne-tuning";
import "./heterodyne.css";

export interface HeterodyneLineProps {
  /** Hertz on the displayed scale. */
  readonly frequency: number;
  readonly interpretationFactor: number;
  /** The band the panel draws, on the stored scale. */
  readonly view: { readonly frequencyMin: number; readonly frequencyMax: number };
}

export function HeterodyneLine(props: HeterodyneLineProps) {
  const top = markerTopPercent(props.frequency, props.interpretationFactor, props.view);
  return (
    <div className="heterodyne-line" data-line="heterodyne" style={{ top: `${top}%` }}>
      <span className="heterodyne-label">{formatFrequency(props.frequency)}</span>
    </div>
  );
}
