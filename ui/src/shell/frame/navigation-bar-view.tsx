// The time navigation bar under the graphs: two arrows and a track whose thumb shows the view's
// share of the document. Geometry and decisions come from the navigation-bar module; this only
// wires pointer input to them.

import { useRef, useState, type PointerEvent } from "react";
import {
  arrowState,
  beginThumbDrag,
  dragViewStart,
  thumbGeometry,
  trackClickDirection,
  type ThumbDrag,
} from "../../analysis/navigation-bar";
import type { ShiftDirection, Viewport } from "../../analysis/viewport";

export interface NavigationBarProps {
  readonly view: Pick<Viewport, "start" | "duration">;
  readonly documentDuration: number;
  /** A blank document: both arrows off and the thumb over the whole track. */
  readonly disabled: boolean;
  readonly trackWidth: number;
  /** Left offset, so that the track lines up with the drawing areas. */
  readonly left: number;
  onShift(direction: ShiftDirection): void;
  onSetStart(start: number): void;
}

export function NavigationBarView(props: NavigationBarProps) {
  const { view, documentDuration, disabled, trackWidth } = props;
  const [drag, setDrag] = useState<ThumbDrag | null>(null);
  const trackRef = useRef<HTMLDivElement>(null);
  const arrows = disabled
    ? { canShiftBack: false, canShiftForward: false }
    : arrowState(view, documentDuration);
  const thumb = thumbGeometry(view, disabled ? 0 : documentDuration, trackWidth);

  const trackX = (event: PointerEvent) =>
    event.clientX - (trackRef.current?.getBoundingClientRect().left ?? 0);

  const pressTrack = (event: PointerEvent<HTMLDivElement>) => {
    if (disabled) return;
    const direction = trackClickDirection(trackX(event), trackWidth, view, documentDuration);
    if (direction !== null) props.onShift(direction);
  };

  const pressThumb = (event: PointerEvent<HTMLDivElement>) => {
    event.stopPropagation();
    if (disabled) return;
    const started = beginThumbDrag(event.clientX, view, documentDuration);
    if (started === null) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    setDrag(started);
  };

  const moveThumb = (event: PointerEvent<HTMLDivElement>) => {
    if (drag !== null) props.onSetStart(dragViewStart(drag, event.clientX, trackWidth));
  };

  return (
    <div className="navigation-bar" style={{ marginLeft: props.left }}>
      <button
        type="button"
        className="navigation-arrow"
        disabled={!arrows.canShiftBack}
        onClick={() => props.onShift(-1)}
      >
        ‹
      </button>
      <div
        ref={trackRef}
        className="navigation-track"
        style={{ width: trackWidth }}
        onPointerDown={pressTrack}
      >
        <div
          className={drag === null ? "navigation-thumb" : "navigation-thumb dragging"}
          style={{ left: thumb.left, width: thumb.width }}
          onPointerDown={pressThumb}
          onPointerMove={moveThumb}
          onPointerUp={() => setDrag(null)}
          onPointerCancel={() => setDrag(null)}
        />
      </div>
      <button
        type="button"
        className="navigation-arrow"
        disabled={!arrows.canShiftForward}
        onClick={() => props.onShift(1)}
      >
        ›
      </button>
    </div>
  );
}
