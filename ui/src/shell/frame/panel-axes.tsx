// What surrounds a graph's drawing area: frequency or amplitude ticks in the axis column, the
// time axis under the area, grid lines over it and the amplitude legend of the header. The
// numbers come from the axes geometry; this module only lays them out.
import type { CSSProperties } from "react";
import {
  AMPLITUDE_LEGEND_HEIGHT,
  AMPLITUDE_LEGEND_TICKS,
  AMPLITUDE_LEGEND_WIDTH,
  amplitudeLegendStops,
  amplitudeLegendTickPosition,
  axisLabelAlignment,
  type FrequencyTick,
} from "../../analysis/spectrogram-axes";
import { cssLinearGradient } from "../../analysis/spectrogram-palettes";
import { formatFrequency } from "../../i18n/formatters";
import { useLocalization } from "../../i18n/localization-context";

/** The line at `percent` of `extent` pixels, on a pixel centre so a 1-pixel stroke stays sharp. */
function lineCoordinate(percent: number, extent: number): number {
  const pixel = Math.floor((percent / 100) * extent);
  return Math.min(Math.max(0, extent - 1), pixel) + 0.5;
}

/** One path for all the lines of one direction: horizontal lines span the width, vertical the height. */
export function gridLinesPath(
  positions: readonly number[],
  direction: "horizontal" | "vertical",
  width: number,
  height: number,
): string {
  if (width <= 0 || height <= 0) return "";
  return positions
    .map((percent) =>
      direction === "horizontal"
        ? `M0 ${lineCoordinate(percent, height)}H${width}`
        : `M${lineCoordinate(percent, width)} 0V${height}`,
    )
    .join("");
}

export interface GridOverlayProps {
  readonly width: number;
  readonly height: number;
  /** Percent positions from the top. */
  readonly horizontal: readonly number[];
  /** Percent positions from the left. */
  readonly vertical: readonly number[];
  readonly color: string;
  readonly opacity: number;
}

export function GridOverlay(props: GridOverlayProps) {
  const path =
    gridLinesPath(props.horizontal, "horizontal", props.width, props.height) +
    gridLinesPath(props.vertical, "vertical", props.width, props.height);
  if (path === "") return null;
  return (
    <svg
      className="panel-grid"
      width={props.width}
      height={props.height}
      // Stretches with its drawing area when the print layout resizes it.
      viewBox={`0 0 ${props.width} ${props.height}`}
      preserveAspectRatio="none"
      aria-hidden="true"
      data-horizontal-lines={props.horizontal.length}
      data-vertical-lines={props.vertical.length}
    >
      <path
        d={path}
        fill="none"
        stroke={props.color}
        strokeOpacity={props.opacity}
        strokeWidth={1}
        shapeRendering="crispEdges"
      />
    </svg>
  );
}

/** Frequency labels on the axis column, each with a short mark at the drawing area's edge. */
export function FrequencyAxisTicks(props: { ticks: readonly FrequencyTick[] }) {
  return (
    <div className="axis-ticks">
      {props.ticks.map((tick) => (
        <span
          key={tick.frequency}
          className="axis-tick frequency-tick"
          style={{ top: `${tick.positionPercent}%` }}
        >
          {formatFrequency(tick.frequency)}
        </span>
      ))}
    </div>
  );
}

const AMPLITUDE_AXIS_LABELS = [
  { text: "+1", percent: 0 },
  { text: "0", percent: 50 },
  { text: "-1", percent: 100 },
] as const;

/** The oscillogram's fixed labels: they do not follow the automatic scale. */
export function AmplitudeAxisTicks() {
  return (
    <div className="axis-ticks">
      {AMPLITUDE_AXIS_LABELS.map((label) => (
        <span
          key={label.text}
          className="axis-tick amplitude-tick"
          style={{ top: `${label.percent}%` }}
        >
          {label.text}
        </span>
      ))}
    </div>
  );
}

export interface TimeAxisProps {
  readonly left: number;
  readonly width: number;
  readonly height: number;
  readonly fractions: readonly number[];
  readonly label: (fraction: number) => string;
}

/** Ticks straddling the drawing area's lower border, each with its time under it. */
export function TimeAxis(props: TimeAxisProps) {
  return (
    <div
      className="time-axis"
      style={{ marginLeft: props.left, width: props.width, height: props.height }}
    >
      {props.fractions.map((fraction) => (
        <span
          key={fraction}
          className={`time-tick time-tick-${axisLabelAlignment(fraction)}`}
          style={{ left: `${fraction * 100}%` }}
        >
          {props.label(fraction)}
        </span>
      ))}
    </div>
  );
}

export interface AmplitudeLegendProps {
  readonly threshold: number;
  readonly contrast: number;
  readonly palette: string;
}

/** The legend's ramp as a CSS gradient: the image's colours over −120 … 0 dB, unquantised. */
export function amplitudeLegendGradient(props: AmplitudeLegendProps): string {
  return cssLinearGradient(amplitudeLegendStops(props.threshold, props.contrast, props.palette));
}

export function AmplitudeLegend(props: AmplitudeLegendProps) {
  const { t } = useLocalization();
  const ramp: CSSProperties = {
    width: AMPLITUDE_LEGEND_WIDTH,
    height: AMPLITUDE_LEGEND_HEIGHT,
    background: amplitudeLegendGradient(props),
  };
  return (
    <span className="amplitude-legend" role="img" aria-label={t("aria.spectrogramAmplitude")}>
      <span className="amplitude-legend-scale">
        <span className="amplitude-legend-ramp" style={ramp} />
        <span className="amplitude-legend-ticks" style={{ width: AMPLITUDE_LEGEND_WIDTH }}>
          {AMPLITUDE_LEGEND_TICKS.map((db) => (
            <span
              key={db}
              className="amplitude-legend-tick"
              style={{ left: `${amplitudeLegendTickPosition(db)}%` }}
            >
              {db}
            </span>
          ))}
        </span>
      </span>
      <span className="amplitude-legend-unit">dB</span>
    </span>
  );
}
