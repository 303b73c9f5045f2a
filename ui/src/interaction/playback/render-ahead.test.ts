import { describe, expect, it } from "vitest";
import { RenderAhead } from "./render-ahead";
import { RenderAheadQueue, type RenderAheadMessage } from "./render-ahead-queue";

const RATE = 1000;
const BLOCK = 100;

// The page's side and the audio side joined by a message queue the test delivers by hand; the
// renderer writes a running count, so every frame played tells which one it was.
function setUp(options: { available?: number } = {}) {
  const state = { next: 1, available: options.available ?? Infinity, time: 0 };
  const queue = new RenderAheadQueue();
  const inFlight: RenderAheadMessage[] = [];
  const ahead = new RenderAhead({
    channelCount: 1,
    blockFrames: BLOCK,
    sampleRate: RATE,
    aheadSeconds: 0.5,
    render: ([channel]) => {
      const frames = Math.max(0, Math.min(channel.length, state.available));
      for (let frame = 0; frame < frames; frame++) channel[frame] = state.next++;
      state.available -= frames;
      return frames;
    },
    post: (message) => inFlight.push(message),
  });
  const deliver = () => {
    for (const message of inFlight.splice(0)) queue.receive(message);
  };
  /** Plays `frames` on the audio side and reports, as the worklet does every few quanta. */
  const play = (frames: number): number[] => {
    const out = new Float32Array(frames);
    queue.fill([out]);
    state.time += frames / RATE;
    ahead.receiveReport(queue.report(state.time), state.time);
    return Array.from(out);
  };
  return { state, queue, ahead, inFlight, deliver, play };
}

describe("rendering ahead of the audio output", () => {
  it("fills half a second at the start and tops up only what was played", () => {
    const { ahead, inFlight, deliver, play } = setUp();
    ahead.topUp(0);
    // Sent in messages of a quarter of a second, so the audio side can start on the first.
    expect(inFlight.map((message) => message.blocks.length)).toEqual([3, 2]);
    expect(ahead.queuedFrames(0)).toBe(500);
    deliver();
    expect(play(150).slice(0, 3)).toEqual([1, 2, 3]);
    // 150 played: two more blocks bring the queue back to at least 500 frames.
    expect(inFlight.map((message) => message.blocks.length)).toEqual([2]);
    expect(ahead.queuedFrames(0.15)).toBe(550);
    deliver();
    expect(play(50)).toEqual(Array.from({ length: 50 }, (_, index) => 151 + index));
    expect(inFlight).toHaveLength(0);
  });

  it("posts only the frames a starved renderer wrote and asks again at the next report", () => {
    const { state, ahead, inFlight, deliver, play } = setUp({ available: 250 });
    ahead.topUp(0);
    expect(inFlight[0].blocks.map((block) => block[0].length)).toEqual([100, 100, 50]);
    deliver();
    state.available = 1000;
    // The rest of the queue follows on at once, with no gap between the two posts.
    expect(play(100).at(-1)).toBe(100);
    deliver();
    expect(play(400)).toEqual(Array.from({ length: 400 }, (_, index) => 101 + index));
  });

  it("plays silence and keeps its clock when the queue runs dry", () => {
    const { state, ahead, deliver, play } = setUp({ available: 100 });
    ahead.topUp(0);
    deliver();
    expect(play(128).slice(98)).toEqual([99, 100, ...new Array<number>(28).fill(0)]);
    expect(ahead.playedFrames(state.time)).toBe(100);
    expect(ahead.playedFrames(state.time + 0.5)).toBe(100);
  });

  it("drops the frames rendered ahead on a discard and continues from the renderer's state", () => {
    const { state, ahead, inFlight, deliver, play } = setUp();
    ahead.topUp(0);
    deliver();
    play(100);
    deliver();
    state.next = 9001;
    ahead.discardAhead(state.time);
    // Until the audio side takes the discard, only the new blocks count as queued.
    expect(inFlight.map((message) => message.discard)).toEqual([true, false]);
    expect(ahead.queuedFrames(state.time)).toBe(500);
    // What the audio side plays before the discard arrives still counts as played.
    expect(play(20).at(-1)).toBe(120);
    deliver();
    expect(play(10)).toEqual(Array.from({ length: 10 }, (_, index) => 9001 + index));
    expect(ahead.playedFrames(state.time)).toBe(130);
  });
});
