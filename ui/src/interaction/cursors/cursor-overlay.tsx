// The overlays of one panel's drawing area (selection rectangle and band, handles, selection
// marker, playhead, measurement cross, the heterodyne line's slot and the measure tooltip) and
// the pointer handlers of that area. It sits over the panel's canvas and never draws into it.
// The playhead moves by itself while playing; nothing here renders per display frame.

import {
  useEffect,
  useLayoutEffect,
  useState,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from "react";
import type { DisplayFormatters } from "../../analysis/interpretation";
import type { Viewport } from "../../analysis/viewport";
import { useLocalization } from "../../i18n/localization-context";
import type { SelectionHandle } from "./cursor-state";
import type { CursorStore } from "./cursor-store";
import { panelPointer, type GraphKind, type PanelPointer } from "./graph-point";
import {
  measurementCrossStyle,
  selectionHandleStyle,
  selectionMarkerStyle,
  selectionStyle,
  type OverlayLine,
  type OverlayPoint,
} from "./overlay-geometry";
import { PlayheadLine, type PlayheadSource } from "./playhead-line";
import { measureTooltipText } from "./readouts";
import { placeMeasureTooltip, type Size } from "./tooltip-placement";
import { useCursorState } from "./use-cursor-state";
import "./cursors.css";

export interface CursorOverlayProps {
  readonly store: CursorStore;
  readonly graph: GraphKind;
  readonly channel: number;
  /** The view with the band the spectrogram actually draws (a maximum of 0 resolved to Nyquist). */
  readonly viewport: Viewport;
  readonly display: DisplayFormatters;
  readonly playhead: PlayheadSource;
  /** The heterodyne line of this panel, when heterodyne listening draws one. */
  readonly heterodyneLine?: ReactNode;
  /** A wheel turn over the area; answers whether it was used, which stops the scrolling. */
  readonly onWheel?: (wheel: { readonly deltaY: number; readonly shiftKey: boolean }) => boolean;
}

const percent = (value: number) => `${value}%`;

function verticalLine(line: OverlayLine) {
  return {
    left: percent(line.leftPercent),
    top: percent(line.topPercent),
    height: percent(line.heightPercent),
  };
}

export function CursorOverlay(props: CursorOverlayProps) {
  const { store, graph, channel, viewport } = props;
  const state = useCursorState(store);
  const { t } = useLocalization();
  const [layer, setLayer] = useState<HTMLDivElement | null>(null);
  useWheel(layer, props.onWheel);

  const pointerOf = (event: ReactPointerEvent | ReactMouseEvent): PanelPointer | null => {
    if (layer === null) return null;
    const input = {
      graph,
      channel,
      button: event.button,
      clientX: event.clientX,
      clientY: event.clientY,
    };
    return panelPointer(input, layer.getBoundingClientRect(), viewport);
  };
  const capture = (event: ReactPointerEvent) => layer?.setPointerCapture(event.pointerId);

  const onPointerDown = (event: ReactPointerEvent) => {
    const pointer = pointerOf(event);
    if (pointer === null || pointer.button !== 0) return;
    capture(event);
    store.pointerDown(pointer);
  };
  const onHandleDown = (handle: SelectionHandle) => (event: ReactPointerEvent) => {
    event.stopPropagation();
    const pointer = pointerOf(event);
    if (pointer === null || pointer.button !== 0) return;
    capture(event);
    store.resizeSelection(pointer, handle, viewport);
  };
  const withPointer =
    (action: (pointer: PanelPointer) => void) => (event: ReactPointerEvent | ReactMouseEvent) => {
      const pointer = pointerOf(event);
      if (pointer !== null) action(pointer);
    };
  const onContextMenu = (event: ReactMouseEvent) => {
    event.preventDefault();
    store.showContextMenu(event.clientX, event.clientY, graph, channel);
  };

  const selection = selectionStyle(state, viewport, graph, channel);
  const marker = selectionMarkerStyle(state, viewport, channel);
  const cross = measurementCrossStyle(state, viewport, graph);
  const handles = (["start", "end"] as const).map((handle) => ({
    handle,
    line: selectionHandleStyle(state, viewport, handle, graph, channel),
  }));

  return (
    <div
      ref={setLayer}
      className="cursor-overlay"
      data-mode={state.mode}
      onPointerDown={onPointerDown}
      onPointerMove={withPointer(store.pointerMove)}
      onPointerUp={withPointer((pointer) => store.pointerUp(pointer, viewport))}
      onPointerLeave={() => store.pointerLeave()}
      onClick={withPointer(store.graphClick)}
      onContextMenu={onContextMenu}
    >
      {selection !== null && (
        <div
          className="cursor-selection"
          aria-hidden="true"
          style={{
            left: percent(selection.leftPercent),
            width: percent(selection.widthPercent),
            top: percent(selection.topPercent),
            height: percent(selection.heightPercent),
          }}
        />
      )}
      <TimeLine kind="marker" line={marker} />
      <div className="cursor-heterodyne" aria-hidden="true">
        {props.heterodyneLine}
      </div>
      {handles.map(({ handle, line }) =>
        line === null ? null : (
          <div
            key={handle}
            className="cursor-handle"
            role="separator"
            aria-orientation="vertical"
            aria-label={t(
              handle === "start" ? "aria.selectionStartHandle" : "aria.selectionEndHandle",
            )}
            data-handle={handle}
            style={verticalLine(line)}
            onPointerDown={onHandleDown(handle)}
          />
        ),
      )}
      {cross !== null && <MeasurementCross point={cross} />}
      {cross !== null && <MeasureTooltip point={cross} area={layer} {...props} />}
      {/* Last, so that no overlay above it shares the layer its transform moves. */}
      <PlayheadLine source={props.playhead} viewport={viewport} area={layer} />
    </div>
  );
}

/** React's own wheel listener is passive, so a used turn could not stop the scrolling. */
function useWheel(layer: HTMLDivElement | null, onWheel: CursorOverlayProps["onWheel"]): void {
  useEffect(() => {
    if (layer === null || onWheel === undefined) return;
    const listener = (event: WheelEvent) => {
      if (onWheel({ deltaY: event.deltaY, shiftKey: event.shiftKey })) event.preventDefault();
    };
    layer.addEventListener("wheel", listener, { passive: false });
    return () => layer.removeEventListener("wheel", listener);
  }, [layer, onWheel]);
}

function TimeLine(props: { kind: "marker"; line: OverlayLine | null }) {
  if (props.line === null) return null;
  return (
    <div
      className="cursor-line"
      data-line={props.kind}
      aria-hidden="true"
      style={verticalLine(props.line)}
    />
  );
}

function MeasurementCross(props: { point: OverlayPoint }) {
  return (
    <svg
      className="cursor-cross"
      viewBox="0 0 23 23"
      aria-hidden="true"
      style={{ left: percent(props.point.leftPercent), top: percent(props.point.topPercent) }}
    >
      <path d="M11.5 0V23M0 11.5H23" stroke="currentColor" strokeWidth="1" />
    </svg>
  );
}

function useSize(element: HTMLElement | null): Size {
  const [size, setSize] = useState<Size>({ width: 0, height: 0 });
  useLayoutEffect(() => {
    if (element === null) return;
    const measure = () => setSize({ width: element.offsetWidth, height: element.offsetHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return size;
}

/** The only overlay placed in pixels: it must stay inside the area, so a resize moves it. */
function MeasureTooltip(
  props: CursorOverlayProps & {
    point: OverlayPoint;
    area: HTMLDivElement | null;
  },
) {
  const { t } = useLocalization();
  const state = useCursorState(props.store);
  const [tooltip, setTooltip] = useState<HTMLDivElement | null>(null);
  const areaSize = useSize(props.area);
  const tooltipSize = useSize(tooltip);
  const text = measureTooltipText(state, props.display);
  if (text === null) return null;
  const place = placeMeasureTooltip(
    (props.point.leftPercent / 100) * areaSize.width,
    (props.point.topPercent / 100) * areaSize.height,
    tooltipSize,
    areaSize,
  );
  return (
    <div
      ref={setTooltip}
      className="cursor-tooltip"
      role="tooltip"
      style={{ left: place.left, top: place.top }}
    >
      {t("tooltip.measure.time")}
      {text.time}
      {text.frequency !== null && (
        <>
          {" "}
          <b>{text.frequency}</b>
        </>
      )}
    </div>
  );
}
