// Plays the heterodyne detector: loops the mixer over a range of the document, block by block
// through an audio output, from samples in memory or streamed through the chunk cache. The
// signal arithmetic is the mixer's; when to start and what range to loop is the controller's.

import type { AudioEnvironment, AudioOutput } from "../playback/audio-environment";
import { HETERODYNE_BLOCK_FRAMES } from "../playback/audio-environment";
import type { PlaybackSource } from "../playback/playback-source";
import { SampleChunkCache } from "../playback/sample-chunk-cache";
import { clamp } from "../playback/stream-player";
import { HeterodyneMixer, heterodyneStep } from "./heterodyne-mixer";

/** Where a renderer's samples come from: channel 0 in memory, or a source's channel 0. */
export interface HeterodyneSamples {
  readonly sampleRate: number;
  readonly totalSamples: number;
  /** Fractional positions of the range in samples for start and end times in seconds. */
  range(startTime: number, endTime: number): { readonly start: number; readonly end: number };
  sampleAt(index: number): number | undefined;
  /** Resolves true once the sample at `index` can be read. */
  prepare(index: number): Promise<boolean>;
  keepBuffered(index: number): void;
}

export function memorySamples(channel: Float32Array, sampleRate: number): HeterodyneSamples {
  return {
    sampleRate,
    totalSamples: channel.length,
    range: (startTime, endTime) => ({
      start: clamp(startTime * sampleRate, 0, channel.length),
      end: endTime * sampleRate,
    }),
    sampleAt: (index) => channel[index],
    prepare: () => Promise.resolve(true),
    keepBuffered: () => undefined,
  };
}

export function streamedSamples(source: PlaybackSource): HeterodyneSamples {
  const cache = new SampleChunkCache(source);
  const { sampleRate, duration, totalSamples } = source;
  return {
    sampleRate,
    totalSamples,
    range: (startTime, endTime) => {
      const start = Math.floor(clamp(startTime, 0, duration) * sampleRate);
      return { start, end: Math.max(start, Math.floor(clamp(endTime, 0, duration) * sampleRate)) };
    },
    sampleAt: (index) => cache.sampleAt(0, index),
    prepare: (index) => cache.ensureChunk(index).then((block) => block !== null),
    keepBuffered: (index) => cache.ensureBuffered(index),
  };
}

export interface HeterodyneStart {
  readonly startTime: number;
  readonly endTime: number;
  /** Reference frequency in hertz on the displayed scale. */
  readonly frequency: number;
  readonly interpretationFactor: number;
  readonly loop: boolean;
  readonly samples: HeterodyneSamples;
}

export interface HeterodyneCallbacks {
  onStart(): void;
  onStop(): void;
}

export class HeterodyneRenderer {
  /** The running output. */
  private output: AudioOutput | null = null;
  /** An output opened while the first chunk is read; it starts once that chunk is in. */
  private opening: AudioOutput | null = null;
  private mixer: HeterodyneMixer | null = null;
  private samples: HeterodyneSamples | null = null;
  private frequency = 0;
  private position = 0;
  private requestId = 0;
  private range = { start: 0, end: 0 };
  private loop = false;
  private interpretationFactor = 1;

  constructor(
    private readonly environment: AudioEnvironment,
    private readonly callbacks: HeterodyneCallbacks,
  ) {}

  get active(): boolean {
    return this.output !== null;
  }

  /** Seconds of the document heard so far: the render position, less what is still queued. */
  currentTime(): number {
    return this.samples ? this.heardPosition() / this.samples.sampleRate : 0;
  }

  start(request: HeterodyneStart): void {
    this.stop(false);
    const requestId = ++this.requestId;
    const { samples } = request;
    this.samples = samples;
    this.frequency = request.frequency;
    const range = samples.range(request.startTime, request.endTime);
    this.position = range.start;
    // The audio context gets ready while the first chunk is read.
    const output = this.environment.openOutput(1, HETERODYNE_BLOCK_FRAMES, ([channel]) =>
      requestId === this.requestId && this.output === output
        ? this.renderBlock(request, range, channel, requestId)
        : 0,
    );
    this.opening = output;
    void samples.prepare(Math.floor(range.start)).then((ready) => {
      if (requestId !== this.requestId) return;
      this.opening = null;
      if (ready) this.open(request, range, output);
      else output.close();
    });
  }

  stop(resetPosition: boolean): void {
    this.requestId++;
    this.opening?.close();
    this.opening = null;
    if (!this.output) {
      if (resetPosition) this.position = 0;
      return;
    }
    this.position = resetPosition ? 0 : this.heardPosition();
    this.output.close();
    this.output = null;
    this.mixer = null;
    this.callbacks.onStop();
  }

  seek(seconds: number): void {
    if (!this.samples) return;
    const { sampleRate, totalSamples } = this.samples;
    this.position = clamp(Math.floor(seconds * sampleRate), 0, totalSamples);
    this.mixer?.restartAt(this.position);
    this.output?.discardAhead();
  }

  setFrequency(hertz: number): void {
    this.frequency = hertz;
    if (!this.mixer) return;
    this.mixer.frequency = hertz;
    // The new reference is heard at once: rendering starts again from what was heard.
    this.position = this.heardPosition();
    this.mixer.restartAt(this.position);
    this.output?.discardAhead();
  }

  /** Stops and forgets the samples (and with them a stream's cached chunks). */
  release(): void {
    this.stop(true);
    this.samples = null;
  }

  private open(
    request: HeterodyneStart,
    range: { readonly start: number; readonly end: number },
    output: AudioOutput,
  ): void {
    const { samples } = request;
    this.range = range;
    this.loop = request.loop;
    this.interpretationFactor = request.interpretationFactor;
    this.output = output;
    const timing = {
      documentRate: samples.sampleRate,
      interpretationFactor: request.interpretationFactor,
      outputRate: output.sampleRate,
    };
    this.mixer = new HeterodyneMixer(timing, this.frequency);
    this.mixer.restartAt(this.position);
    output.resume();
    this.callbacks.onStart();
  }

  private renderBlock(
    request: HeterodyneStart,
    range: { readonly start: number; readonly end: number },
    channel: Float32Array,
    requestId: number,
  ): number {
    const { samples } = request;
    const mixer = this.mixer;
    const output = this.output;
    if (!mixer || !output) return 0;
    const step = heterodyneStep({
      documentRate: samples.sampleRate,
      interpretationFactor: request.interpretationFactor,
      outputRate: output.sampleRate,
    });
    const end = Math.min(range.end, samples.totalSamples);
    samples.keepBuffered(Math.floor(this.position));
    for (let frame = 0; frame < channel.length; frame++) {
      if (this.position >= end) {
        if (!request.loop) {
          channel.fill(0, frame);
          this.environment.defer(() => {
            if (requestId === this.requestId) this.stop(false);
          });
          return channel.length;
        }
        this.position = range.start;
        mixer.restartAt(this.position);
        samples.keepBuffered(Math.floor(this.position));
      }
      const value = mixer.valueAt(this.position, samples.totalSamples, samples.sampleAt);
      if (value === undefined) {
        samples.keepBuffered(Math.floor(this.position));
        return frame;
      }
      channel[frame] = value;
      this.position += step;
    }
    return channel.length;
  }

  /** The render position moved back by the output still queued, wrapped into a looped range. */
  private heardPosition(): number {
    const output = this.output;
    const samples = this.samples;
    if (!output || !samples) return this.position;
    const step = heterodyneStep({
      documentRate: samples.sampleRate,
      interpretationFactor: this.interpretationFactor,
      outputRate: output.sampleRate,
    });
    const heard = this.position - output.queuedSeconds() * output.sampleRate * step;
    const { start, end } = this.range;
    const length = Math.min(end, samples.totalSamples) - start;
    if (!this.loop || heard >= start || length <= 0) return Math.max(0, heard);
    return start + ((((heard - start) % length) + length) % length);
  }
}
