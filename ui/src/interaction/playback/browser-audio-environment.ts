// The players' platform in the web view: an audio context per output that plays blocks the page
// rendered ahead as audio buffers scheduled on its clock (no script runs on the audio thread),
// microtasks, and media elements behind object addresses.

import type {
  AudioEnvironment,
  AudioOutput,
  MediaElementLike,
  RenderBlock,
} from "./audio-environment";
import { BlockSchedule, type BlockSink, type PlayingBlock } from "./block-schedule";

// The page tops the schedule up this often; it holds seconds, so a page held up by drawing for
// a good part of a second still finds sound scheduled.
const TOP_UP_MILLISECONDS = 100;

function contextSink(context: AudioContext): BlockSink {
  return {
    sampleRate: context.sampleRate,
    now: () => context.currentTime,
    play: (channels, when): PlayingBlock => {
      const frames = channels[0]?.length ?? 0;
      const buffer = context.createBuffer(channels.length, frames, context.sampleRate);
      channels.forEach((channel, index) => buffer.getChannelData(index).set(channel));
      const source = new AudioBufferSourceNode(context, { buffer });
      source.connect(context.destination);
      source.onended = () => source.disconnect();
      source.start(when);
      return { stopAt: (time) => source.stop(time) };
    },
  };
}

function openOutput(channelCount: number, blockFrames: number, render: RenderBlock): AudioOutput {
  const context = new AudioContext({ latencyHint: "interactive" });
  const { sampleRate } = context;
  const schedule = new BlockSchedule({
    sink: contextSink(context),
    channelCount,
    blockFrames,
    render,
  });
  let timer: ReturnType<typeof setInterval> | undefined;
  return {
    sampleRate,
    currentTime: () => schedule.playedFrames() / sampleRate,
    queuedSeconds: () => schedule.queuedFrames() / sampleRate,
    discardAhead: () => schedule.discardAhead(),
    resume: () => {
      context.resume().catch((error: unknown) => {
        console.error("Unable to start the audio output.", error);
      });
      schedule.topUp();
      timer ??= setInterval(() => schedule.topUp(), TOP_UP_MILLISECONDS);
    },
    close: () => {
      clearInterval(timer);
      context.close().catch((error: unknown) => {
        console.error("Unable to close the audio output.", error);
      });
    },
  };
}

export const browserAudioEnvironment: AudioEnvironment = {
  openOutput,
  defer: (task) => queueMicrotask(task),
  createMediaElement: (): MediaElementLike => new Audio(),
  createObjectUrl: (bytes, mimeType) => URL.createObjectURL(new Blob([bytes], { type: mimeType })),
  revokeObjectUrl: (url) => URL.revokeObjectURL(url),
};
