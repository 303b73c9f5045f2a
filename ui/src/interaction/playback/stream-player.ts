// Plays a playback source by pulling four-second chunks through the chunk cache and rendering
// each output block itself, at any rate, with linear interpolation. It keeps the clock that says
// what has been heard; choosing it over the media player is the controller's job.

import type { AudioEnvironment, AudioOutput, PlayerCallbacks } from "./audio-environment";
import { NORMAL_BLOCK_FRAMES } from "./audio-environment";
import type { PlaybackSource } from "./playback-source";
import { SampleChunkCache } from "./sample-chunk-cache";

const TIME_REPORT_SECONDS = 0.05;
const MIN_RATE = 0.001;
// The audio clock counts a block as played when the sound server takes it, which is ahead of
// the speaker by the server's buffer (measured here at 0.2 to 0.3 s); the output keeps playing
// silence this long after the end was clocked, so closing it does not cut the last sound.
const OUTPUT_TAIL_SECONDS = 0.5;

export class StreamPlayer {
  private source: PlaybackSource | null = null;
  private cache: SampleChunkCache | null = null;
  /** The running output. */
  private output: AudioOutput | null = null;
  /** An output opened while the first chunk is read; it starts playing once that chunk is in. */
  private opening: AudioOutput | null = null;
  private positionSample = 0;
  private playbackRate = 1;
  private requestId = 0;
  private clockPositionSample = 0;
  private clockContextTime = 0;
  private lastTimeUpdateSample = 0;
  /** The audio clock's time when the end was first counted as heard. */
  private endClockedAt: number | null = null;

  constructor(
    private readonly environment: AudioEnvironment,
    private readonly callbacks: PlayerCallbacks,
  ) {}

  get available(): boolean {
    return this.source !== null;
  }

  get active(): boolean {
    return this.output !== null;
  }

  configure(source: PlaybackSource | null): void {
    this.stopOutput();
    this.source = source;
    this.cache = source ? new SampleChunkCache(source) : null;
    this.positionSample = 0;
    this.resetClock();
  }

  release(): void {
    this.configure(null);
  }

  /** Seconds heard so far: the render position, held back by the output's own clock. */
  currentTime(): number {
    const rate = this.source?.sampleRate ?? 0;
    return rate > 0 ? this.heardSample() / rate : 0;
  }

  setRate(rate: number): void {
    this.rebaseClock();
    this.playbackRate = rate;
    if (!this.output) return;
    // What was rendered ahead at the old rate is dropped, so the new rate is heard at once.
    this.positionSample = this.clockPositionSample;
    this.output.discardAhead();
  }

  playFrom(seconds: number): void {
    const source = this.source;
    const cache = this.cache;
    if (!source || !cache) return;
    const time = clamp(seconds, 0, source.duration);
    this.stopOutput();
    const requestId = ++this.requestId;
    this.positionSample = Math.floor(time * source.sampleRate);
    this.lastTimeUpdateSample = this.positionSample;
    this.resetClock();
    this.callbacks.onTimeChange(time);
    // The audio context gets ready while the chunk is read, not after it.
    const output = this.environment.openOutput(
      source.channelCount,
      NORMAL_BLOCK_FRAMES,
      (channels) =>
        requestId === this.requestId && this.output === output
          ? this.renderBlock(source, cache, channels, requestId)
          : 0,
    );
    this.opening = output;
    void cache.ensureChunk(this.positionSample).then((block) => {
      if (requestId !== this.requestId || this.source !== source) return;
      this.opening = null;
      if (block === null) {
        output.close();
        return;
      }
      this.startOutput(output);
    });
  }

  playSequence(): void {
    if (!this.source) return;
    const time = this.currentTime();
    this.playFrom(time >= this.source.duration ? 0 : time);
  }

  toggle(): void {
    if (this.output) this.pause();
    else this.playSequence();
  }

  pause(): void {
    this.stopOutput();
    this.callbacks.onPause();
  }

  stop(): void {
    this.stopOutput();
    this.positionSample = 0;
    this.resetClock();
    this.callbacks.onTimeChange(0);
    this.callbacks.onPause();
  }

  seek(seconds: number): void {
    const source = this.source;
    if (!source) return;
    const time = clamp(seconds, 0, source.duration);
    this.positionSample = Math.floor(time * source.sampleRate);
    this.lastTimeUpdateSample = this.positionSample;
    this.resetClock();
    this.callbacks.onTimeChange(time);
    if (!this.output) return;
    void this.cache?.ensureChunk(this.positionSample);
    this.output.discardAhead();
  }

  pauseAt(seconds: number): void {
    this.stopOutput();
    this.seek(seconds);
    this.callbacks.onPause();
  }

  private startOutput(output: AudioOutput): void {
    this.output = output;
    this.resetClock();
    this.output.resume();
    this.callbacks.onPlay();
  }

  private renderBlock(
    source: PlaybackSource,
    cache: SampleChunkCache,
    channels: readonly Float32Array[],
    requestId: number,
  ): number {
    const output = this.output;
    if (!output) return 0;
    const frames = channels[0]?.length ?? 0;
    const step = (source.sampleRate * Math.max(MIN_RATE, this.playbackRate)) / output.sampleRate;
    const end = source.totalSamples;
    cache.ensureBuffered(Math.floor(this.positionSample));
    for (let frame = 0; frame < frames; frame++) {
      if (this.positionSample >= end) {
        // Silence after the end keeps the output's clock running through the tail.
        for (const channel of channels) channel.fill(0, frame);
        // The last rendered blocks are still on their way to the speaker; finishing when the
        // clock says they were heard keeps the end of the sound.
        if (this.heardSample() >= end) {
          const now = output.currentTime();
          this.endClockedAt ??= now;
          if (now - this.endClockedAt >= OUTPUT_TAIL_SECONDS) {
            this.environment.defer(() => {
              if (requestId === this.requestId) this.finish(source);
            });
          }
        }
        return frames;
      }
      const whole = Math.floor(this.positionSample);
      const fraction = this.positionSample - whole;
      for (let channel = 0; channel < channels.length; channel++) {
        const first = cache.sampleAt(channel, whole);
        if (first === undefined) {
          void cache.ensureChunk(whole);
          return frame;
        }
        const next = whole + 1 < end ? cache.sampleAt(channel, whole + 1) : undefined;
        channels[channel][frame] = first + ((next ?? first) - first) * fraction;
      }
      this.positionSample += step;
    }
    if (
      Math.abs(this.positionSample - this.lastTimeUpdateSample) >=
      TIME_REPORT_SECONDS * source.sampleRate
    ) {
      this.lastTimeUpdateSample = this.positionSample;
      this.callbacks.onTimeChange(this.currentTime());
    }
    return frames;
  }

  private finish(source: PlaybackSource): void {
    this.stopOutput();
    this.positionSample = source.totalSamples;
    this.resetClock();
    this.callbacks.onTimeChange(source.duration);
    this.callbacks.onEnded();
  }

  private heardSample(): number {
    const source = this.source;
    if (!source) return 0;
    if (!this.output) return this.positionSample;
    const elapsed = this.output.currentTime() - this.clockContextTime;
    const clocked =
      this.clockPositionSample +
      elapsed * source.sampleRate * Math.max(MIN_RATE, this.playbackRate);
    return clamp(Math.min(this.positionSample, clocked), 0, source.totalSamples);
  }

  private resetClock(): void {
    this.endClockedAt = null;
    this.clockPositionSample = this.positionSample;
    this.clockContextTime = this.output?.currentTime() ?? 0;
  }

  private rebaseClock(): void {
    this.clockPositionSample = this.heardSample();
    this.clockContextTime = this.output?.currentTime() ?? 0;
  }

  /** What was heard is where playback resumes; a start still waiting for its chunk is dropped. */
  private stopOutput(): void {
    this.requestId++;
    this.opening?.close();
    this.opening = null;
    if (!this.output) return;
    this.positionSample = this.heardSample();
    this.output.close();
    this.output = null;
  }
}

export function clamp(value: number, low: number, high: number): number {
  return Math.min(Math.max(value, low), high);
}
