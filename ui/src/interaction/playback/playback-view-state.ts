// What the graphs show of listening besides the playhead, which follows the heard time by
// itself: the heterodyne reference while heterodyne listening is on. A pure reading of the
// controller's state; the graphs place the line themselves.

import type { ListeningState } from "./playback-controller";

export interface PlaybackViewState {
  /** Hertz on the displayed scale, or null when heterodyne listening is off. */
  readonly heterodyneFrequency: number | null;
}

export function playbackViewState(state: ListeningState): PlaybackViewState {
  return {
    heterodyneFrequency: state.heterodyneEnabled ? state.heterodyneFrequency : null,
  };
}
