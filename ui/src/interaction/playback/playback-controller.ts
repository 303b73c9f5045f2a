// The window's playback: one object whose plain methods the menus, toolbar, keys and pointer
// handlers call. It chooses between the media player, the stream player and the heterodyne
// renderers, follows the heard time once per display frame and pauses at the selection's end.
// It draws nothing; views read its state through subscribe / getSnapshot.

import type { AudioDocumentState } from "../../document/audio-document-store";
import { loadedFrameCount } from "../../document/audio-document-store";
import type { FileSampleReader } from "../../document/sample-block";
import type { FrameScheduler } from "../cursors/cursor-store";
import {
  HeterodyneRenderer,
  memorySamples,
  streamedSamples,
  type HeterodyneSamples,
} from "../heterodyne/heterodyne-renderer";
import {
  INITIAL_HETERODYNE_FREQUENCY,
  frequencyAfterWheel,
  frequencyAtPoint,
} from "../heterodyne/heterodyne-tuning";
import type { AudioEnvironment, PlayerCallbacks } from "./audio-environment";
import { MediaPlayer } from "./media-player";
import { buildPlaybackSource, effectivePlaybackRate, type PlaybackSource } from "./playback-source";
import { StreamPlayer, clamp } from "./stream-player";

export interface PlaybackState {
  /** Seconds on the document's own time scale. */
  readonly currentTime: number;
  readonly isPlaying: boolean;
  readonly showPlaybackMarker: boolean;
  /** The user's rate, before time-expansion slowing. */
  readonly playbackRate: number;
  readonly heterodyneEnabled: boolean;
  /** Hertz on the displayed frequency scale. */
  readonly heterodyneFrequency: number;
}

export const INITIAL_PLAYBACK_STATE: PlaybackState = {
  currentTime: 0,
  isPlaying: false,
  showPlaybackMarker: false,
  playbackRate: 1,
  heterodyneEnabled: false,
  heterodyneFrequency: INITIAL_HETERODYNE_FREQUENCY,
};

/** The state without the heard time: what changes at a person's pace, not once per frame. */
export type ListeningState = Omit<PlaybackState, "currentTime">;

function withoutTime(state: PlaybackState): ListeningState {
  return {
    isPlaying: state.isPlaying,
    showPlaybackMarker: state.showPlaybackMarker,
    playbackRate: state.playbackRate,
    heterodyneEnabled: state.heterodyneEnabled,
    heterodyneFrequency: state.heterodyneFrequency,
  };
}

function sameListening(listening: ListeningState, state: PlaybackState): boolean {
  return (Object.keys(listening) as (keyof ListeningState)[]).every(
    (name) => listening[name] === state[name],
  );
}

/** What the window tells playback about the document, the settings and the selection. */
export interface PlaybackHost {
  document(): AudioDocumentState;
  applyTimeExpansionToPlayback(): boolean;
  timeExpansionFactor(): number;
  /** F: displayed frequency ÷ stored frequency, real time ÷ document time. */
  interpretationFactor(): number;
  selection(): { readonly start: number; readonly end: number } | null;
  readonly fileReader: FileSampleReader;
}

interface SourceKey {
  readonly timeline: unknown;
  readonly metadata: unknown;
  readonly slowing: boolean;
  readonly partlyLoaded: boolean;
  readonly rateIsOne: boolean;
}

interface MonoKey {
  readonly path: string | null;
  readonly loadedChannels: number;
  readonly sourceChannels: number | null;
}

export class PlaybackController {
  private state: PlaybackState = INITIAL_PLAYBACK_STATE;
  private listening: ListeningState = withoutTime(INITIAL_PLAYBACK_STATE);
  private readonly listeners = new Set<() => void>();
  private readonly media: MediaPlayer;
  private readonly stream: StreamPlayer;
  private readonly memoryHeterodyne: HeterodyneRenderer;
  private readonly streamHeterodyne: HeterodyneRenderer;
  private source: PlaybackSource | null = null;
  private streamSamples: HeterodyneSamples | null = null;
  private sourceKey: SourceKey | null = null;
  private monoKey: MonoKey | null = null;
  /** Not a number until the first refresh gives the players their rate. */
  private appliedRate = Number.NaN;
  private frame: number | null = null;

  constructor(
    private readonly host: PlaybackHost,
    environment: AudioEnvironment,
    private readonly frames: FrameScheduler,
  ) {
    const callbacks: PlayerCallbacks = {
      onTimeChange: (seconds) => this.update({ currentTime: seconds }),
      onPlay: () => this.update({ isPlaying: true, showPlaybackMarker: true }),
      onPause: () => this.update({ isPlaying: false }),
      onEnded: () => this.update({ isPlaying: false }),
    };
    this.media = new MediaPlayer(environment, callbacks);
    this.stream = new StreamPlayer(environment, callbacks);
    const heterodyneCallbacks = {
      onStart: () => this.update({ isPlaying: true, showPlaybackMarker: true }),
      onStop: () => this.update({ isPlaying: false }),
    };
    this.memoryHeterodyne = new HeterodyneRenderer(environment, heterodyneCallbacks);
    this.streamHeterodyne = new HeterodyneRenderer(environment, heterodyneCallbacks);
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): PlaybackState => this.state;

  /**
   * The same object until something other than the heard time changes, so a view that shows no
   * time does not render once per display frame while playing.
   */
  readonly getListeningSnapshot = (): ListeningState => this.listening;

  /** Samples are loaded: play, play sequence and Space are enabled. */
  canPlay(): boolean {
    return loadedFrameCount(this.host.document()) > 0 || this.source !== null;
  }

  /** The stop button: samples loaded and playing, or a playhead shown. */
  canStop(): boolean {
    return this.canPlay() && (this.state.isPlaying || this.state.showPlaybackMarker);
  }

  /** The heterodyne switch: a document with samples and exactly one channel. */
  canToggleHeterodyne(): boolean {
    return this.canPlay() && this.channelCount() === 1;
  }

  togglePlayback(): void {
    if (this.state.heterodyneEnabled) {
      if (this.heterodyneRunning()) this.stopHeterodyne(false);
      else this.startHeterodyne(this.state.currentTime);
      return;
    }
    if (this.stream.available) this.stream.toggle();
    else this.media.toggle(this.state.currentTime);
  }

  playSequence(): void {
    const { currentTime } = this.state;
    const from = currentTime >= this.host.document().duration ? 0 : currentTime;
    if (this.state.heterodyneEnabled) this.startHeterodyne(from);
    else if (this.stream.available) this.stream.playFrom(from);
    else this.media.playSequence(from);
  }

  playSelection(): void {
    const selection = this.host.selection();
    if (!selection) return;
    this.update({ showPlaybackMarker: true });
    if (this.state.heterodyneEnabled) this.startHeterodyne(selection.start);
    else if (this.stream.available) this.stream.playFrom(selection.start);
    else this.media.playFrom(selection.start);
  }

  stopPlayback(): void {
    this.stopHeterodyne(true);
    this.stream.stop();
    this.media.stop();
    this.update({ currentTime: 0, isPlaying: false, showPlaybackMarker: false });
  }

  pausePlayback(): void {
    this.media.pause();
    this.stream.pause();
    this.stopHeterodyne(false);
  }

  seek(time: number): void {
    const clamped = clamp(time, 0, this.host.document().duration);
    this.media.seek(clamped);
    this.stream.seek(clamped);
    this.memoryHeterodyne.seek(clamped);
    this.streamHeterodyne.seek(clamped);
    this.update({ currentTime: clamped });
  }

  installAudioPlayback(channels: readonly Float32Array[], sampleRate: number): void {
    this.stream.pause();
    this.media.install(channels, sampleRate, this.effectiveRate());
    this.sourceKey = null;
    this.update({ isPlaying: false });
    this.refresh();
  }

  releasePlayback(): void {
    this.stopHeterodyne(true);
    this.media.clear();
    this.stream.release();
    this.streamHeterodyne.release();
    this.memoryHeterodyne.release();
    this.source = null;
    this.streamSamples = null;
    this.sourceKey = null;
    this.update({ currentTime: 0, isPlaying: false, showPlaybackMarker: false });
  }

  setPlaybackRate(rate: number): void {
    this.update({ playbackRate: rate });
    this.refresh();
  }

  setCurrentTime(time: number): void {
    this.update({ currentTime: time });
  }

  setShowPlaybackMarker(flag: boolean): void {
    this.update({ showPlaybackMarker: flag });
  }

  toggleHeterodyne(): void {
    this.stopPlayback();
    this.update({ heterodyneEnabled: !this.state.heterodyneEnabled });
  }

  /** Sets the reference (displayed hertz); a running renderer follows at once. */
  tuneHeterodyne(frequency: number): void {
    this.update({ heterodyneFrequency: frequency });
    this.memoryHeterodyne.setFrequency(frequency);
    this.streamHeterodyne.setFrequency(frequency);
  }

  /** A press or drag on the spectrogram at a stored-scale frequency. */
  tuneHeterodyneAt(storedFrequency: number): void {
    if (!this.state.heterodyneEnabled) return;
    this.tuneHeterodyne(frequencyAtPoint(storedFrequency, this.host.interpretationFactor()));
  }

  /** A wheel event over the spectrogram; answers whether it was used (and scrolling is off). */
  tuneHeterodyneWithWheel(
    wheel: { readonly deltaY: number; readonly shiftKey: boolean },
    viewFrequencyMax: number,
  ): boolean {
    if (!this.state.heterodyneEnabled) return false;
    const factor = this.host.interpretationFactor();
    this.tuneHeterodyne(
      frequencyAfterWheel(this.state.heterodyneFrequency, wheel, viewFrequencyMax, factor),
    );
    return true;
  }

  /**
   * Called whenever the document or the settings change: rebuilds the stream source when the
   * content or the need for streaming changed, applies the effective rate, and keeps heterodyne
   * listening to mono documents.
   */
  refresh(): void {
    const document = this.host.document();
    const key = this.currentSourceKey(document);
    if (!sameKey(key, this.sourceKey)) {
      this.sourceKey = key;
      this.source = buildPlaybackSource({
        document,
        applyTimeExpansionToPlayback: this.host.applyTimeExpansionToPlayback(),
        timeExpansionFactor: this.host.timeExpansionFactor(),
        effectiveRate: this.effectiveRate(),
        fileReader: this.host.fileReader,
      });
      this.stream.configure(this.source);
      this.streamSamples = null;
      if (this.source) {
        this.media.release();
        this.stream.seek(this.state.currentTime);
      }
      if (this.state.isPlaying && !this.heterodyneRunning()) this.update({ isPlaying: false });
    }
    const rate = this.effectiveRate();
    if (rate !== this.appliedRate) {
      this.appliedRate = rate;
      this.media.setRate(rate);
      this.stream.setRate(rate);
    }
    this.applyMonoRule(document);
  }

  dispose(): void {
    if (this.frame !== null) this.frames.cancel(this.frame);
    this.frame = null;
    this.releasePlayback();
  }

  private effectiveRate(): number {
    return effectivePlaybackRate(
      this.state.playbackRate,
      this.host.applyTimeExpansionToPlayback(),
      this.host.timeExpansionFactor(),
    );
  }

  private currentSourceKey(document: AudioDocumentState): SourceKey {
    const factor = this.host.timeExpansionFactor();
    const total = document.wavMetadata?.sampleCount ?? 0;
    return {
      timeline: document.timeline,
      metadata: document.wavMetadata,
      slowing: this.host.applyTimeExpansionToPlayback() && Number.isFinite(factor) && factor > 1,
      partlyLoaded: loadedFrameCount(document) < total,
      rateIsOne: this.effectiveRate() === 1,
    };
  }

  private channelCount(): number {
    return this.source?.channelCount ?? this.host.document().channels.length;
  }

  private applyMonoRule(document: AudioDocumentState): void {
    const key: MonoKey = {
      path: document.activeFile?.path ?? null,
      loadedChannels: document.channels.length,
      sourceChannels: this.source?.channelCount ?? null,
    };
    const previous = this.monoKey;
    this.monoKey = key;
    if (
      previous === null ||
      (previous.path === key.path &&
        previous.loadedChannels === key.loadedChannels &&
        previous.sourceChannels === key.sourceChannels)
    ) {
      return;
    }
    this.stopHeterodyne(false);
    if (this.channelCount() !== 1 && this.state.heterodyneEnabled) {
      this.update({ heterodyneEnabled: false });
    }
  }

  private heterodyneRunning(): boolean {
    return this.memoryHeterodyne.active || this.streamHeterodyne.active;
  }

  private startHeterodyne(time: number): void {
    const document = this.host.document();
    const samples = this.heterodyneSamples(document);
    if (!samples) return;
    this.media.pause();
    this.stream.pause();
    const selection = this.host.selection();
    const range = selection ?? { start: 0, end: document.duration };
    const startTime = time >= range.start && time < range.end ? time : range.start;
    const [renderer, other] =
      samples === this.streamSamples
        ? [this.streamHeterodyne, this.memoryHeterodyne]
        : [this.memoryHeterodyne, this.streamHeterodyne];
    other.stop(false);
    renderer.start({
      startTime,
      endTime: range.end,
      frequency: this.state.heterodyneFrequency,
      interpretationFactor: this.host.interpretationFactor(),
      loop: true,
      samples,
    });
    this.followPlayback();
  }

  /** Streamed when a one-channel source exists, else loaded channel 0 of a mono document. */
  private heterodyneSamples(document: AudioDocumentState): HeterodyneSamples | null {
    if (this.source) {
      if (this.source.channelCount !== 1) return null;
      this.streamSamples ??= streamedSamples(this.source);
      return this.streamSamples;
    }
    const [channel] = document.channels;
    if (document.channels.length !== 1 || channel.length === 0) return null;
    return memorySamples(channel, document.sampleRate);
  }

  private stopHeterodyne(resetPosition: boolean): void {
    this.memoryHeterodyne.stop(resetPosition);
    this.streamHeterodyne.stop(resetPosition);
  }

  private update(change: Partial<PlaybackState>): void {
    const next = { ...this.state, ...change };
    if (
      Object.entries(change).every(
        ([name, value]) => this.state[name as keyof PlaybackState] === value,
      )
    ) {
      return;
    }
    const startedPlaying = next.isPlaying && !this.state.isPlaying;
    this.state = next;
    if (!sameListening(this.listening, next)) this.listening = withoutTime(next);
    if (startedPlaying) this.followPlayback();
    for (const listener of [...this.listeners]) listener();
  }

  /** Once per display frame while playing: the heard time, and the pause at a selection's end. */
  private followPlayback(): void {
    if (this.frame !== null) return;
    this.frame = this.frames.request(() => {
      this.frame = null;
      if (!this.state.isPlaying) return;
      this.followFrame();
      if (this.state.isPlaying) this.followPlayback();
    });
  }

  private followFrame(): void {
    const renderer = this.memoryHeterodyne.active
      ? this.memoryHeterodyne
      : this.streamHeterodyne.active
        ? this.streamHeterodyne
        : null;
    if (renderer) {
      this.update({ currentTime: renderer.currentTime() });
      return;
    }
    const time = this.stream.available ? this.stream.currentTime() : this.media.currentTime();
    const selection = this.host.selection();
    if (selection && time >= selection.end) {
      if (this.stream.available) this.stream.pauseAt(selection.end);
      else this.media.pauseAt(selection.end);
      this.update({ currentTime: selection.end, isPlaying: false });
      return;
    }
    this.update({ currentTime: time });
  }
}

function sameKey(a: SourceKey, b: SourceKey | null): boolean {
  return (
    b !== null &&
    a.timeline === b.timeline &&
    a.metadata === b.metadata &&
    a.slowing === b.slowing &&
    a.partlyLoaded === b.partlyLoaded &&
    a.rateIsOne === b.rateIsOne
  );
}
