import { describe, expect, it } from "vitest";
import { BlockSchedule, START_MARGIN_SECONDS } from "./block-schedule";

const RATE = 1000;
const BLOCK = 100;
const MARGIN_FRAMES = START_MARGIN_SECONDS * RATE;

interface Played {
  readonly first: number;
  readonly frames: number;
  /** Where it starts and stops on the audio clock, in frames. */
  readonly start: number;
  stop: number;
}

// A hand-set audio clock and a sink that records what it was asked to play; the renderer writes
// a running count, so each block's first value tells which frames it holds.
function setUp(options: { available?: number } = {}) {
  const state = { next: 1, available: options.available ?? Infinity, clock: 0 };
  const played: Played[] = [];
  const schedule = new BlockSchedule({
    sink: {
      sampleRate: RATE,
      now: () => state.clock,
      play: ([channel], when) => {
        const block: Played = {
          first: channel[0],
          frames: channel.length,
          start: Math.round(when * RATE),
          stop: Infinity,
        };
        played.push(block);
        return { stopAt: (time) => (block.stop = Math.round(time * RATE)) };
      },
    },
    channelCount: 1,
    blockFrames: BLOCK,
    aheadSeconds: 0.5,
    render: ([channel]) => {
      const frames = Math.max(0, Math.min(channel.length, state.available));
      for (let frame = 0; frame < frames; frame++) channel[frame] = state.next++;
      state.available -= frames;
      return frames;
    },
  });
  /** The frames each block really plays, as [first value, start frame, frames heard]. */
  const heard = () =>
    played
      .map(({ first, start, frames, stop }) => [first, start, Math.min(frames, stop - start)])
      .filter(([, , frames]) => frames > 0);
  return { state, played, schedule, heard };
}

describe("scheduling rendered blocks on the audio clock", () => {
  it("schedules blocks back to back from a moment after the clock up to the horizon, and tops up what was played", () => {
    const { state, schedule, heard } = setUp();
    schedule.topUp();
    const starts = [0, 1, 2, 3, 4].map((index) => MARGIN_FRAMES + index * BLOCK);
    expect(heard()).toEqual(starts.map((start, index) => [1 + index * BLOCK, start, BLOCK]));
    expect(schedule.queuedFrames()).toBeCloseTo(500);

    state.clock = 0.25; // 200 frames played
    expect(schedule.playedFrames()).toBeCloseTo(200);
    schedule.topUp();
    // The horizon is 0.75 s: two more blocks, still meeting the last one frame on frame.
    expect(heard().slice(5)).toEqual([
      [501, MARGIN_FRAMES + 500, BLOCK],
      [601, MARGIN_FRAMES + 600, BLOCK],
    ]);
    expect(schedule.queuedFrames()).toBeCloseTo(500);
  });

  it("counts no frames in a gap, and a starved renderer's next block starts a new run after it", () => {
    const { state, schedule, heard } = setUp({ available: 150 });
    schedule.topUp();
    expect(heard()).toEqual([
      [1, MARGIN_FRAMES, 100],
      [101, MARGIN_FRAMES + 100, 50],
    ]);
    state.clock = 1;
    expect(schedule.playedFrames()).toBeCloseTo(150);
    state.available = 100;
    schedule.topUp();
    expect(heard().at(-1)).toEqual([151, 1000 + MARGIN_FRAMES, 100]);
    state.clock = 1.1;
    expect(schedule.playedFrames()).toBeCloseTo(200);
    expect(schedule.queuedFrames()).toBeCloseTo(50);
  });

  it("on a discard, cancels what was not played, cuts the playing block and schedules the renderer's new state after it", () => {
    const { state, schedule, heard } = setUp();
    schedule.topUp();
    state.clock = 0.12; // 70 frames into the first block
    state.next = 9001;
    schedule.discardAhead();
    // The second block is playing by the cut; the ones after it never play.
    const cut = 120 + MARGIN_FRAMES;
    expect(heard().slice(0, 4)).toEqual([
      [1, MARGIN_FRAMES, BLOCK],
      [101, MARGIN_FRAMES + BLOCK, cut - MARGIN_FRAMES - BLOCK],
      [9001, cut, BLOCK],
      [9101, cut + BLOCK, BLOCK],
    ]);
    expect(schedule.playedFrames()).toBeCloseTo(70);
    state.clock = cut / RATE + 0.01;
    expect(schedule.playedFrames()).toBeCloseTo(cut - MARGIN_FRAMES + 10);
    expect(schedule.queuedFrames()).toBeCloseTo(500 - 10);
  });
});
