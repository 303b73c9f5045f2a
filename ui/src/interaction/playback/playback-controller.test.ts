import { describe, expect, it } from "vitest";
import {
  INITIAL_AUDIO_DOCUMENT,
  type AudioDocumentState,
} from "../../document/audio-document-store";
import { createBufferTimeline, createFileTimeline } from "../../document/edit-timeline";
import { PlaybackController, type PlaybackHost } from "./playback-controller";
import { FakeAudioEnvironment, ramp, settle } from "./playback-test-support";

// Sample values are their index plus one at 1000 samples per second; the fake output also runs
// at 1000 frames per second, so a rendered block shows the rate directly as the step.
const RATE = 1000;

function documentOf(
  channels: Float32Array[],
  fileSamples = channels[0].length,
): AudioDocumentState {
  const metadata = {
    audioFormat: 3,
    channels: channels.length,
    sampleRate: RATE,
    byteRate: RATE * 4 * channels.length,
    blockAlign: 4 * channels.length,
    bitsPerSample: 32,
    sampleCount: fileSamples,
  };
  return {
    ...INITIAL_AUDIO_DOCUMENT,
    activeFile: {
      name: "a.wav",
      path: `/a-${channels.length}.wav`,
      kind: "file",
      children: [],
    },
    channels,
    sampleRate: RATE,
    duration: fileSamples / RATE,
    timeline:
      fileSamples > channels[0].length
        ? createFileTimeline("/a.wav", metadata)
        : createBufferTimeline(channels, RATE),
    wavMetadata: metadata,
  };
}

function setUp(document: AudioDocumentState, options: { slowing?: boolean } = {}) {
  const environment = new FakeAudioEnvironment(RATE);
  const frames: (() => void)[] = [];
  const host = {
    current: document,
    selected: null as { start: number; end: number } | null,
    slowing: options.slowing ?? false,
  };
  const playbackHost: PlaybackHost = {
    document: () => host.current,
    applyTimeExpansionToPlayback: () => host.slowing,
    timeExpansionFactor: () => 10,
    interpretationFactor: () => 1,
    selection: () => host.selected,
    fileReader: (_path, start, count) =>
      Promise.resolve({
        channels: [Float32Array.from({ length: count }, (_, index) => start + index + 1)],
        startSample: start,
        sampleCount: count,
        duration: count / RATE,
      }),
  };
  const controller = new PlaybackController(playbackHost, environment, {
    request: (callback) => frames.push(callback),
    cancel: () => {},
  });
  controller.installAudioPlayback(document.channels, RATE);
  const nextFrame = () => frames.splice(0).forEach((callback) => callback());
  return { environment, controller, host, nextFrame };
}

const mono = () => Float32Array.from(ramp(10000), (value) => value + 1);

describe("PlaybackController", () => {
  it.each([
    { what: "rate 1 slowed ×10 by time expansion", rate: 1, expected: [1, 1.1, 1.2, 1.3] },
    { what: "rate 10 with time expansion, the file's own speed", rate: 10, expected: [1, 2, 3, 4] },
  ])("plays $what through the stream player", async ({ rate, expected }) => {
    const { environment, controller } = setUp(documentOf([mono()]), { slowing: true });
    controller.setPlaybackRate(rate);
    controller.playSequence();
    await settle();
    expect(environment.elements).toHaveLength(0);
    expect(Array.from(environment.lastOutput.pull(4)[0])).toEqual(
      expected.map((value) => Math.fround(value)),
    );
    expect(controller.getSnapshot()).toMatchObject({ isPlaying: true, showPlaybackMarker: true });
  });

  it("streams a document that is only partly in memory", async () => {
    const { environment, controller } = setUp(documentOf([mono().subarray(0, 100)], 10000));
    controller.seek(5);
    controller.togglePlayback();
    await settle();
    expect(environment.lastOutput.pull(1)[0][0]).toBe(5001);
  });

  it("renders other rates than 1 itself, continuing from the current time", async () => {
    const { environment, controller } = setUp(documentOf([mono()]));
    controller.seek(2);
    controller.setPlaybackRate(0.5);
    controller.togglePlayback();
    await settle();
    expect(environment.elements).toHaveLength(0);
    expect(Array.from(environment.lastOutput.pull(3)[0])).toEqual([2001, 2001.5, 2002]);
  });

  it("builds the media element lazily, without pitch keeping, and rebuilds after new audio", () => {
    const { environment, controller } = setUp(documentOf([mono()]));
    expect(environment.elements).toHaveLength(0);
    controller.togglePlayback();
    const [element] = environment.elements;
    expect(element).toMatchObject({ preservesPitch: false, playbackRate: 1, paused: false });
    expect(environment.urls.get(element.src)?.length).toBe(44 + 10000 * 2);
    controller.installAudioPlayback([mono()], RATE);
    expect(environment.revoked).toEqual([element.src]);
    expect(controller.getSnapshot().isPlaying).toBe(false);
  });

  it("pauses exactly at the selection's end, also when started after it", () => {
    const { environment, controller, host, nextFrame } = setUp(documentOf([mono()]));
    host.selected = { start: 1, end: 2 };
    controller.seek(5);
    controller.togglePlayback();
    nextFrame();
    const [element] = environment.elements;
    expect(element.paused).toBe(true);
    expect(element.currentTime).toBe(2);
    expect(controller.getSnapshot()).toMatchObject({
      currentTime: 2,
      isPlaying: false,
      showPlaybackMarker: true,
    });

    controller.stopPlayback();
    expect(controller.getSnapshot()).toMatchObject({ currentTime: 0, showPlaybackMarker: false });
    expect(element.currentTime).toBe(0);
  });

  it("loops heterodyne listening over the selection from its start", async () => {
    const { environment, controller, host, nextFrame } = setUp(documentOf([mono()]));
    controller.toggleHeterodyne();
    host.selected = { start: 1, end: 2 };
    controller.seek(5);
    controller.togglePlayback();
    await settle();
    nextFrame();
    expect(controller.getSnapshot()).toMatchObject({ currentTime: 1, isPlaying: true });
    const listening = controller.getListeningSnapshot();
    // One second of real time at 1000 samples a second is 1000 output frames. Rendered 1.5 s
    // ahead, the render position has looped to 1.5 s; what was heard lags behind it.
    const output = environment.lastOutput;
    output.pull(1500);
    for (const { played, heard } of [
      { played: 0.25, heard: 1.25 },
      { played: 1.25, heard: 1.25 },
      { played: 1.5, heard: 1.5 },
    ]) {
      output.time = played;
      nextFrame();
      expect(controller.getSnapshot().currentTime).toBeCloseTo(heard);
      // Views without the time are not told of a new frame.
      expect(controller.getListeningSnapshot()).toBe(listening);
    }

    controller.toggleHeterodyne();
    expect(controller.getListeningSnapshot()).toMatchObject({
      heterodyneEnabled: false,
      isPlaying: false,
    });
    expect(controller.getSnapshot()).toMatchObject({
      heterodyneEnabled: false,
      isPlaying: false,
      currentTime: 0,
    });
    expect(environment.lastOutput.closed).toBe(true);
  });

  it("switches heterodyne listening off when a stereo document arrives", () => {
    const { controller, host } = setUp(documentOf([mono()]));
    expect(controller.canToggleHeterodyne()).toBe(true);
    controller.toggleHeterodyne();
    host.current = documentOf([mono(), mono()]);
    controller.installAudioPlayback(host.current.channels, RATE);
    expect(controller.getSnapshot().heterodyneEnabled).toBe(false);
    expect(controller.canToggleHeterodyne()).toBe(false);
  });

  it("tunes by wheel only while heterodyne listening is on", () => {
    const { controller } = setUp(documentOf([mono()]));
    expect(controller.tuneHeterodyneWithWheel({ deltaY: -1, shiftKey: false }, 500)).toBe(false);
    controller.toggleHeterodyne();
    expect(controller.tuneHeterodyneWithWheel({ deltaY: 1, shiftKey: true }, 50000)).toBe(true);
    expect(controller.getSnapshot().heterodyneFrequency).toBe(39900);
  });
});
