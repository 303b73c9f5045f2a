// Paces a drawing to the display: the first request draws at once, and requests made before the
// next animation frame are folded into one drawing in that frame, so a new curve is drawn the
// moment it arrives and never more than once per frame. What is drawn is the caller's.

import type { FrameScheduler } from "../../analysis/graph-drawing/graph-drawing";

export interface FramePacedDrawing {
  /** Draws now when nothing was drawn since the last frame began, else in the next frame. */
  request(): void;
  /** Forgets a drawing still due; nothing is drawn afterwards unless requested again. */
  cancel(): void;
}

export function framePacedDrawing(draw: () => void, frames: FrameScheduler): FramePacedDrawing {
  // The frame that ends the current interval, while one is open: a drawing has been made in it.
  let frame: number | null = null;
  let due = false;
  const frameBegan = () => {
    frame = null;
    if (!due) return;
    due = false;
    draw();
    frame = frames.request(frameBegan);
  };
  return {
    request() {
      if (frame !== null) {
        due = true;
        return;
      }
      draw();
      frame = frames.request(frameBegan);
    },
    cancel() {
      if (frame !== null) frames.cancel(frame);
      frame = null;
      due = false;
    },
  };
}
