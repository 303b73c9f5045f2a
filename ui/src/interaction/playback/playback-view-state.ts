// What the graphs show of listening: the playhead's time and whether it is drawn, and the
// heterodyne reference while heterodyne listening is on. A pure reading of the controller's
// state; the graphs place the lines themselves.

import type { PlaybackState } from "./playback-controller";

export interface PlaybackViewState {
  readonly playbackTime: number;
  readonly showPlaybackMarker: boolean;
  /** Hertz on the displayed scale, or null when heterodyne listening is off. */
  readonly heterodyneFrequency: number | null;
}

export function playbackViewState(state: PlaybackState): PlaybackViewState {
  return {
    playbackTime: state.currentTime,
    showPlaybackMarker: state.showPlaybackMarker,
    heterodyneFrequency: state.heterodyneEnabled ? state.heterodyneFrequency : null,
  };
}
