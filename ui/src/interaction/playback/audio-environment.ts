// The platform operations the players need, gathered in one object so that their logic runs
// against a substitute in tests: an audio output that pulls blocks, a deferred task, and for the
// media player a media element with object addresses. Only the browser version touches the page.

/** A running audio output that calls its render function for every block. */
export interface AudioOutput {
  readonly sampleRate: number;
  /** Seconds of audio the output has played since it was opened. */
  currentTime(): number;
  resume(): void;
  close(): void;
}

/** Fills `channels` (one array of the block's length per output channel). */
export type RenderBlock = (channels: readonly Float32Array[]) => void;

/** The part of a media element the media player uses. */
export interface MediaElementLike {
  src: string;
  currentTime: number;
  playbackRate: number;
  defaultPlaybackRate: number;
  preservesPitch: boolean;
  readonly paused: boolean;
  readonly ended: boolean;
  play(): Promise<void>;
  pause(): void;
  addEventListener(type: "timeupdate" | "play" | "pause" | "ended", listener: () => void): void;
}

export interface AudioEnvironment {
  openOutput(channelCount: number, blockFrames: number, render: RenderBlock): AudioOutput;
  defer(task: () => void): void;
  createMediaElement(): MediaElementLike;
  createObjectUrl(bytes: Uint8Array<ArrayBuffer>, mimeType: string): string;
  revokeObjectUrl(url: string): void;
}

/** Callbacks every player reports through. */
export interface PlayerCallbacks {
  onTimeChange(seconds: number): void;
  onPlay(): void;
  onPause(): void;
  onEnded(): void;
}

export const NORMAL_BLOCK_FRAMES = 4096;
export const HETERODYNE_BLOCK_FRAMES = 2048;
