// Plays a document held whole in memory through one media element: the channels become a
// 16-bit WAV behind an object address, built only when a command first needs it. The element
// is told not to keep the pitch, so a slower rate lowers the pitch as slowing a tape does.

import { encodeWav16 } from "../../document/wav-codec";
import type { AudioEnvironment, MediaElementLike, PlayerCallbacks } from "./audio-environment";
import { clamp } from "./stream-player";

interface BuiltMedia {
  readonly element: MediaElementLike;
  readonly url: string;
  readonly duration: number;
}

export class MediaPlayer {
  private channels: readonly Float32Array[] = [];
  private sampleRate = 0;
  private rate = 1;
  private built: BuiltMedia | null = null;

  constructor(
    private readonly environment: AudioEnvironment,
    private readonly callbacks: PlayerCallbacks,
  ) {}

  /** Stores the channels; the WAV is rendered on the first command that plays them. */
  install(channels: readonly Float32Array[], sampleRate: number, rate: number): void {
    this.release();
    this.channels = channels;
    this.sampleRate = sampleRate;
    this.rate = rate;
  }

  get hasAudio(): boolean {
    return this.channels.length > 0 && (this.channels[0]?.length ?? 0) > 0 && this.sampleRate > 0;
  }

  release(): void {
    if (!this.built) return;
    this.built.element.pause();
    this.environment.revokeObjectUrl(this.built.url);
    this.built = null;
  }

  /** Forgets the channels as well; a later command does nothing until new ones are installed. */
  clear(): void {
    this.release();
    this.channels = [];
  }

  currentTime(): number {
    return this.built?.element.currentTime ?? 0;
  }

  setRate(rate: number): void {
    this.rate = rate;
    if (this.built) setElementRate(this.built.element, rate);
  }

  /** Positions the element at `from` (building it if needed) and then toggles it. */
  toggle(from: number): void {
    const media = this.prepare(from);
    if (!media) return;
    if (media.element.paused) void media.element.play();
    else media.element.pause();
  }

  playSequence(from: number): void {
    const media = this.prepare(from);
    if (!media) return;
    if (media.element.ended) media.element.currentTime = 0;
    void media.element.play();
  }

  playFrom(time: number): void {
    const media = this.prepare(time);
    if (media) void media.element.play();
  }

  pause(): void {
    this.built?.element.pause();
  }

  stop(): void {
    if (!this.built) return;
    this.built.element.pause();
    this.built.element.currentTime = 0;
  }

  seek(time: number): void {
    if (this.built) this.built.element.currentTime = clamp(time, 0, this.built.duration);
  }

  pauseAt(time: number): void {
    this.pause();
    this.seek(time);
  }

  private prepare(from: number): BuiltMedia | null {
    const media = this.built ?? this.build();
    if (!media) return null;
    const target = clamp(from, 0, media.duration);
    if (Math.abs(media.element.currentTime - target) > 1e-6) media.element.currentTime = target;
    return media;
  }

  private build(): BuiltMedia | null {
    if (!this.hasAudio) return null;
    const url = this.environment.createObjectUrl(
      encodeWav16(this.channels, this.sampleRate),
      "audio/wav",
    );
    const element = this.environment.createMediaElement();
    element.preservesPitch = false;
    element.src = url;
    setElementRate(element, this.rate);
    element.addEventListener("timeupdate", () => this.callbacks.onTimeChange(element.currentTime));
    element.addEventListener("play", () => this.callbacks.onPlay());
    element.addEventListener("pause", () => this.callbacks.onPause());
    element.addEventListener("ended", () => this.callbacks.onEnded());
    this.built = { element, url, duration: this.channels[0].length / this.sampleRate };
    return this.built;
  }
}

/** Loading a source resets the rate to the default one, so both are set. */
function setElementRate(element: MediaElementLike, rate: number): void {
  element.defaultPlaybackRate = rate;
  element.playbackRate = rate;
}
