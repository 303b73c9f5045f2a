// The playhead of one drawing area: a thin line the heard time moves once per display frame.
// It follows the playback store itself and moves by a transform, so a frame of playing costs no
// React render and repaints neither the line's area nor the canvas under it.

import { useLayoutEffect, useState } from "react";
import type { Viewport } from "../../analysis/viewport";
import { playheadOffset } from "./overlay-geometry";

/** Where the heard time is and whether the playhead is shown, with its change notices. */
export interface PlayheadSource {
  subscribe(listener: () => void): () => void;
  getSnapshot(): { readonly currentTime: number; readonly showPlaybackMarker: boolean };
}

/** Keeps `line` at the source's time in `area` until the answer is called. */
function followPlayhead(
  line: HTMLElement,
  area: HTMLElement,
  source: PlayheadSource,
  viewport: Viewport,
): () => void {
  // The width comes with the observer's first notice, after layout: reading it here would force
  // a layout on every render of the panel, and a panning view renders ten times a second.
  let width = 0;
  let placed: number | null | undefined;
  const place = () => {
    const { currentTime, showPlaybackMarker } = source.getSnapshot();
    const offset = playheadOffset(
      currentTime,
      showPlaybackMarker,
      viewport,
      width,
      window.devicePixelRatio,
    );
    if (offset === placed) return;
    placed = offset;
    line.hidden = offset === null;
    if (offset !== null) line.style.transform = `translateX(${offset}px)`;
  };
  const observer = new ResizeObserver(([entry]) => {
    width = entry.contentRect.width;
    place();
  });
  observer.observe(area);
  const unsubscribe = source.subscribe(place);
  return () => {
    unsubscribe();
    observer.disconnect();
  };
}

export function PlayheadLine(props: {
  readonly source: PlayheadSource;
  readonly viewport: Viewport;
  readonly area: HTMLElement | null;
}) {
  const { source, viewport, area } = props;
  const [line, setLine] = useState<HTMLDivElement | null>(null);
  useLayoutEffect(() => {
    if (line === null || area === null) return;
    return followPlayhead(line, area, source, viewport);
  }, [line, area, source, viewport]);
  return (
    <div ref={setLine} className="cursor-line" data-line="playhead" aria-hidden="true" hidden />
  );
}
