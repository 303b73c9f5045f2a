import { describe, expect, it } from "vitest";
import { INITIAL_PLAYBACK_STATE } from "./playback-controller";
import { playbackViewState } from "./playback-view-state";

describe("what the graphs show of listening", () => {
  it.each([
    {
      what: "no reference at rest",
      state: INITIAL_PLAYBACK_STATE,
      shown: { heterodyneFrequency: null },
    },
    {
      what: "the tuned reference only while heterodyne listening is on",
      state: { ...INITIAL_PLAYBACK_STATE, heterodyneEnabled: true, heterodyneFrequency: 41000 },
      shown: { heterodyneFrequency: 41000 },
    },
    {
      what: "no reference when listening is off, whatever was tuned",
      state: { ...INITIAL_PLAYBACK_STATE, heterodyneFrequency: 41000 },
      shown: { heterodyneFrequency: null },
    },
  ])("gives $what", ({ state, shown }) => {
    expect(playbackViewState(state)).toEqual(shown);
  });
});
