// The players' platform in the web view: an audio context per output whose audio worklet plays
// blocks the page rendered ahead (its module comes from the application's origin, whose policy
// refuses blob: scripts), microtasks, and media elements behind object addresses.

import type {
  AudioEnvironment,
  AudioOutput,
  MediaElementLike,
  RenderBlock,
} from "./audio-environment";
import { RenderAhead } from "./render-ahead";
import processorUrl from "./render-ahead-processor.ts?worker&url";
import { RENDER_AHEAD_PROCESSOR, type PlayReport } from "./render-ahead-queue";

function openOutput(channelCount: number, blockFrames: number, render: RenderBlock): AudioOutput {
  const context = new AudioContext({ latencyHint: "interactive" });
  const { sampleRate } = context;
  let ahead: RenderAhead | null = null;
  let node: AudioWorkletNode | null = null;
  let closed = false;
  context.audioWorklet
    .addModule(processorUrl)
    .then(() => {
      if (closed) return;
      const worklet = new AudioWorkletNode(context, RENDER_AHEAD_PROCESSOR, {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [channelCount],
      });
      const queue = new RenderAhead({
        channelCount,
        blockFrames,
        sampleRate,
        render,
        post: (message, transfer) => worklet.port.postMessage(message, transfer),
      });
      worklet.port.onmessage = (event: MessageEvent<PlayReport>) => {
        if (!closed) queue.receiveReport(event.data, context.currentTime);
      };
      queue.topUp(context.currentTime);
      worklet.connect(context.destination);
      node = worklet;
      ahead = queue;
    })
    .catch((error: unknown) => {
      console.error("Unable to start the audio output.", error);
    });
  return {
    sampleRate,
    currentTime: () => (ahead ? ahead.playedFrames(context.currentTime) / sampleRate : 0),
    queuedSeconds: () => (ahead ? ahead.queuedFrames(context.currentTime) / sampleRate : 0),
    discardAhead: () => ahead?.discardAhead(context.currentTime),
    resume: () => {
      context.resume().catch((error: unknown) => {
        console.error("Unable to start the audio output.", error);
      });
      // An output opened ahead of its first samples renders them now, not at the next report.
      ahead?.topUp(context.currentTime);
    },
    close: () => {
      closed = true;
      if (node) {
        node.port.onmessage = null;
        node.disconnect();
      }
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
