// The players' platform in the web view: an audio context per output with a script processor
// that renders on the page's thread, microtasks, and media elements behind object addresses.
// Rendering on the page's thread keeps the chunk cache and the players in one place.

import type {
  AudioEnvironment,
  AudioOutput,
  MediaElementLike,
  RenderBlock,
} from "./audio-environment";

function openOutput(channelCount: number, blockFrames: number, render: RenderBlock): AudioOutput {
  const context = new AudioContext({ latencyHint: "interactive" });
  const processor = context.createScriptProcessor(blockFrames, 0, channelCount);
  processor.onaudioprocess = (event) => {
    const { outputBuffer } = event;
    const channels = Array.from({ length: outputBuffer.numberOfChannels }, (_, channel) =>
      outputBuffer.getChannelData(channel),
    );
    render(channels);
  };
  processor.connect(context.destination);
  return {
    sampleRate: context.sampleRate,
    currentTime: () => context.currentTime,
    resume: () => {
      context.resume().catch((error: unknown) => {
        console.error("Unable to start the audio output.", error);
      });
    },
    close: () => {
      processor.onaudioprocess = null;
      processor.disconnect();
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
