import { describe, expect, it } from "vitest";
import {
  ArraySource,
  FakeAudioEnvironment,
  ramp,
  recordingCallbacks,
  settle,
} from "./playback-test-support";
import { StreamPlayer } from "./stream-player";

// Sample values are their index plus one, so silence (0) never looks like a sample.
function setUp(options: { samples: number; sourceRate: number; outputRate: number }) {
  const environment = new FakeAudioEnvironment(options.outputRate);
  const callbacks = recordingCallbacks();
  const source = new ArraySource(
    [Float32Array.from(ramp(options.samples), (value) => value + 1)],
    options.sourceRate,
  );
  const player = new StreamPlayer(environment, callbacks);
  player.configure(source);
  return { environment, callbacks, source, player };
}

describe("StreamPlayer rendering", () => {
  it("interpolates linearly across a chunk boundary", async () => {
    // Step 0.5: source 10 Hz, output 20 Hz. Chunks are 40 samples long.
    const { environment, player } = setUp({ samples: 200, sourceRate: 10, outputRate: 20 });
    player.playFrom(3.8);
    await settle();
    expect(Array.from(environment.lastOutput.pull(1)[0])).toEqual([39]);
    await settle(); // the prefetched second chunk arrives
    expect(Array.from(environment.lastOutput.pull(4)[0])).toEqual([39.5, 40, 40.5, 41]);
  });

  it("stops the block at a missing chunk without advancing, and goes on once it arrives", async () => {
    const { environment, source, player } = setUp({ samples: 200, sourceRate: 10, outputRate: 10 });
    player.playFrom(3.8);
    await settle();
    source.hold = true;
    const output = environment.lastOutput;
    expect(Array.from(output.pull(4)[0])).toEqual([39, 40, 0, 0]);
    expect(output.written).toBe(2);
    output.pull(2);
    expect(output.written).toBe(0);
    source.releaseHeld();
    await settle();
    expect(Array.from(output.pull(2)[0])).toEqual([41, 42]);
  });

  it("finishes once the end has been heard and the output's tail played, then plays again from the start", async () => {
    const { environment, callbacks, player } = setUp({
      samples: 20,
      sourceRate: 10,
      outputRate: 10,
    });
    player.playFrom(1.5);
    await settle();
    const output = environment.lastOutput;
    expect(Array.from(output.pull(8)[0])).toEqual([16, 17, 18, 19, 20, 0, 0, 0]);
    environment.runDeferred();
    expect(callbacks.events).toEqual(["play"]);
    output.time = 0.5;
    output.pull(8);
    environment.runDeferred();
    // Clocked as heard, but still in the sound server's buffer: the output keeps running.
    expect(callbacks.events).toEqual(["play"]);
    expect(output.closed).toBe(false);
    output.time = 1;
    output.pull(8);
    environment.runDeferred();
    expect(callbacks.events).toEqual(["play", "ended"]);
    expect(callbacks.times.at(-1)).toBe(2);
    expect(output.closed).toBe(true);

    player.playSequence();
    await settle();
    expect(Array.from(environment.lastOutput.pull(2)[0])).toEqual([1, 2]);
  });

  it("opens its output while the first chunk is read and plays only once the chunk is in", async () => {
    const { environment, callbacks, source, player } = setUp({
      samples: 200,
      sourceRate: 10,
      outputRate: 10,
    });
    source.hold = true;
    player.playFrom(1);
    const output = environment.lastOutput;
    expect(output.pull(2)[0]).toEqual(new Float32Array(2));
    expect(output.written).toBe(0);
    expect(output.resumed).toBe(false);
    expect(player.active).toBe(false);
    expect(callbacks.events).toEqual([]);
    source.releaseHeld();
    await settle();
    expect(output.resumed).toBe(true);
    expect(player.active).toBe(true);
    expect(callbacks.events).toEqual(["play"]);
    expect(Array.from(output.pull(2)[0])).toEqual([11, 12]);
  });

  it("does not start when the first chunk cannot be read", async () => {
    const { environment, callbacks, source, player } = setUp({
      samples: 200,
      sourceRate: 10,
      outputRate: 10,
    });
    source.failing = true;
    player.playFrom(1);
    await settle();
    expect(environment.outputs.map(({ resumed, closed }) => ({ resumed, closed }))).toEqual([
      { resumed: false, closed: true },
    ]);
    expect(player.active).toBe(false);
    expect(callbacks.events).toEqual([]);
  });

  it("starts only the latest of overlapping requests and closes the others' outputs", async () => {
    const { environment, source, player } = setUp({ samples: 200, sourceRate: 10, outputRate: 10 });
    const started = () => environment.outputs.filter((output) => output.resumed);
    source.hold = true;
    player.playFrom(1);
    player.playFrom(12);
    source.releaseHeld();
    await settle();
    expect(started()).toEqual([environment.lastOutput]);
    expect(environment.outputs[0].closed).toBe(true);
    expect(environment.lastOutput.pull(1)[0][0]).toBe(121);

    player.stop();
    player.playFrom(2);
    player.stop();
    source.releaseHeld();
    await settle();
    expect(started()).toHaveLength(1);
    expect(environment.outputs.every((output) => output.closed)).toBe(true);
  });
});

describe("StreamPlayer clock", () => {
  it("re-bases the clock on a rate change and resumes where the sound was heard", async () => {
    const { environment, callbacks, player } = setUp({
      samples: 10000,
      sourceRate: 1000,
      outputRate: 1000,
    });
    player.playFrom(0);
    await settle();
    const output = environment.lastOutput;
    output.pull(4000); // rendered far ahead of what was heard
    output.time = 1;
    expect(player.currentTime()).toBeCloseTo(1);
    player.setRate(0.5);
    // What was rendered ahead at rate 1 is dropped; rendering goes on from what was heard.
    expect(output.discards).toBe(1);
    expect(Array.from(output.pull(3)[0])).toEqual([1001, 1001.5, 1002]);
    output.pull(997);
    output.time = 2;
    expect(player.currentTime()).toBeCloseTo(1.5);

    player.pause();
    expect(callbacks.events.at(-1)).toBe("pause");
    expect(player.currentTime()).toBeCloseTo(1.5);
    player.playSequence();
    await settle();
    expect(environment.lastOutput.pull(1)[0][0]).toBe(1501);
  });

  it("a seek while playing drops what was rendered ahead and renders from the new place", async () => {
    const { environment, callbacks, player } = setUp({
      samples: 10000,
      sourceRate: 1000,
      outputRate: 1000,
    });
    player.playFrom(0);
    await settle();
    const output = environment.lastOutput;
    output.pull(1500);
    output.time = 0.5;
    player.seek(7);
    await settle();
    expect(output.discards).toBe(1);
    expect(callbacks.times.at(-1)).toBe(7);
    expect(player.currentTime()).toBe(7);
    expect(Array.from(output.pull(2)[0])).toEqual([7001, 7002]);
  });

  it("pauses at a time with what was rendered ahead dropped, and resumes there", async () => {
    const { environment, callbacks, player } = setUp({
      samples: 10000,
      sourceRate: 1000,
      outputRate: 1000,
    });
    player.playFrom(1);
    await settle();
    const output = environment.lastOutput;
    output.pull(1500); // rendered past the pause time
    output.time = 0.9;
    player.pauseAt(2);
    expect(output.closed).toBe(true);
    expect(callbacks.events.at(-1)).toBe("pause");
    expect(player.currentTime()).toBe(2);
    player.playSequence();
    await settle();
    expect(environment.lastOutput.pull(1)[0][0]).toBe(2001);
  });

  it("stop returns to the start", async () => {
    const { environment, callbacks, player } = setUp({
      samples: 200,
      sourceRate: 10,
      outputRate: 10,
    });
    player.playFrom(5);
    await settle();
    environment.lastOutput.pull(10);
    player.stop();
    expect(player.currentTime()).toBe(0);
    expect(callbacks.times.at(-1)).toBe(0);
    expect(environment.lastOutput.closed).toBe(true);
  });
});
