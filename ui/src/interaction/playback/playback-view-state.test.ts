import { describe, expect, it } from "vitest";
import { INITIAL_PLAYBACK_STATE } from "./playback-controller";
import { playbackViewState } from "./playback-view-state";

describe("what the graphs show of listening", () => {
  it.each([
    {
      what: "a hidden playhead and no reference at rest",
      state: INITIAL_PLAYBACK_STATE,
      shown: { playbackTime: 0, showPlaybackMarker: false, heterodyneFrequency: null },
    },
    {
      what: "the playhead where the sound is while playing",
      state: {
        ...INITIAL_PLAYBACK_STATE,
        currentTime: 2.5,
        isPlaying: true,
        showPlaybackMarker: true,
      },
      shown: { playbackTime: 2.5, showPlaybackMarker: true, heterodyneFrequency: null },
    },
    {
      what: "the tuned reference only while heterodyne listening is on",
      state: { ...INITIAL_PLAYBACK_STATE, heterodyneEnabled: true, heterodyneFrequency: 41000 },
      shown: { playbackTime: 0, showPlaybackMarker: false, heterodyneFrequency: 41000 },
    },
    {
      what: "no reference when listening is off, whatever was tuned",
      state: { ...INITIAL_PLAYBACK_STATE, heterodyneFrequency: 41000 },
      shown: { playbackTime: 0, showPlaybackMarker: false, heterodyneFrequency: null },
    },
  ])("gives $what", ({ state, shown }) => {
    expect(playbackViewState(state)).toEqual(shown);
  });
});
