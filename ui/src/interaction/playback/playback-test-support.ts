// Test doubles for the players: an audio environment whose outputs the test pulls block by
// block with a hand-set clock of what was played, a media element that records what it was
// told, and a playback source over a plain array whose reads the test can hold back or fail.

import type {
  AudioEnvironment,
  AudioOutput,
  MediaElementLike,
  PlayerCallbacks,
  RenderBlock,
} from "./audio-environment";
import type { PlaybackSource, SourceBlock } from "./playback-source";

export class FakeAudioOutput implements AudioOutput {
  time = 0;
  closed = false;
  resumed = false;
  discards = 0;
  /** Frames the last pull wrote. */
  written = 0;
  private renderedFrames = 0;

  constructor(
    readonly sampleRate: number,
    readonly channelCount: number,
    readonly blockFrames: number,
    private readonly render: RenderBlock,
  ) {}

  currentTime(): number {
    return this.time;
  }

  queuedSeconds(): number {
    return Math.max(0, this.renderedFrames / this.sampleRate - this.time);
  }

  discardAhead(): void {
    this.discards++;
    this.renderedFrames = Math.min(this.renderedFrames, this.time * this.sampleRate);
  }

  resume(): void {
    this.resumed = true;
  }

  close(): void {
    this.closed = true;
  }

  /** Renders one block and returns its channels; `time` is set apart, as the output plays. */
  pull(frames = this.blockFrames): Float32Array[] {
    const channels = Array.from({ length: this.channelCount }, () => new Float32Array(frames));
    this.written = this.render(channels);
    this.renderedFrames += this.written;
    return channels;
  }
}

export class FakeMediaElement implements MediaElementLike {
  src = "";
  currentTime = 0;
  playbackRate = 1;
  defaultPlaybackRate = 1;
  preservesPitch = true;
  paused = true;
  ended = false;
  private readonly listeners = new Map<string, (() => void)[]>();

  play(): Promise<void> {
    this.paused = false;
    this.emit("play");
    return Promise.resolve();
  }

  pause(): void {
    this.paused = true;
    this.emit("pause");
  }

  addEventListener(type: string, listener: () => void): void {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }

  emit(type: string): void {
    for (const listener of this.listeners.get(type) ?? []) listener();
  }
}

export class FakeAudioEnvironment implements AudioEnvironment {
  readonly outputs: FakeAudioOutput[] = [];
  readonly elements: FakeMediaElement[] = [];
  readonly urls = new Map<string, Uint8Array<ArrayBuffer>>();
  readonly revoked: string[] = [];
  private deferred: (() => void)[] = [];

  constructor(private readonly outputRate = 48000) {}

  get lastOutput(): FakeAudioOutput {
    const output = this.outputs.at(-1);
    if (!output) throw new Error("no output was opened");
    return output;
  }

  openOutput(channelCount: number, blockFrames: number, render: RenderBlock): AudioOutput {
    const output = new FakeAudioOutput(this.outputRate, channelCount, blockFrames, render);
    this.outputs.push(output);
    return output;
  }

  defer(task: () => void): void {
    this.deferred.push(task);
  }

  runDeferred(): void {
    const tasks = this.deferred;
    this.deferred = [];
    for (const task of tasks) task();
  }

  createMediaElement(): MediaElementLike {
    const element = new FakeMediaElement();
    this.elements.push(element);
    return element;
  }

  createObjectUrl(bytes: Uint8Array<ArrayBuffer>): string {
    const url = `blob:test/${this.urls.size}`;
    this.urls.set(url, bytes);
    return url;
  }

  revokeObjectUrl(url: string): void {
    this.revoked.push(url);
  }
}

export interface RecordedCallbacks extends PlayerCallbacks {
  readonly events: string[];
  readonly times: number[];
}

export function recordingCallbacks(): RecordedCallbacks {
  const events: string[] = [];
  const times: number[] = [];
  return {
    events,
    times,
    onTimeChange: (seconds) => times.push(seconds),
    onPlay: () => events.push("play"),
    onPause: () => events.push("pause"),
    onEnded: () => events.push("ended"),
  };
}

/** A source over `channels` whose reads resolve at once unless `hold` is set. */
export class ArraySource implements PlaybackSource {
  readonly reads: string[] = [];
  hold = false;
  failing = false;
  private readonly held: (() => void)[] = [];

  constructor(
    private readonly channels: readonly Float32Array[],
    readonly sampleRate: number,
  ) {}

  get channelCount(): number {
    return this.channels.length;
  }

  get totalSamples(): number {
    return this.channels[0]?.length ?? 0;
  }

  get duration(): number {
    return this.totalSamples / this.sampleRate;
  }

  readSampleRange(startSample: number, sampleCount: number): Promise<SourceBlock> {
    this.reads.push(`${startSample}:${sampleCount}`);
    const block = {
      channels: this.channels.map((channel) =>
        channel.slice(startSample, startSample + sampleCount),
      ),
      startSample,
      sampleCount,
    };
    if (this.failing) return Promise.reject(new Error("read failed"));
    if (!this.hold) return Promise.resolve(block);
    return new Promise((resolve) => this.held.push(() => resolve(block)));
  }

  releaseHeld(): void {
    for (const release of this.held.splice(0)) release();
  }
}

/** Lets every settled promise run its continuations. */
export async function settle(): Promise<void> {
  for (let round = 0; round < 20; round++) await Promise.resolve();
}

export function ramp(length: number, scale = 1): Float32Array {
  return Float32Array.from({ length }, (_, index) => index * scale);
}
