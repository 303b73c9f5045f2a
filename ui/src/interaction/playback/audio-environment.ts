// The platform operations the players need, gathered in one object so that their logic runs
// against a substitute in tests: an audio output that pulls blocks, a deferred task, and for the
// media player a media element with object addresses. Only the browser version touches the page.

/** A running audio output that calls its render function for every block, ahead of time. */
export interface AudioOutput {
  readonly sampleRate: number;
  /** Seconds of rendered audio the output has played since it was opened. */
  currentTime(): number;
  /** Seconds rendered but not played yet. */
  queuedSeconds(): number;
  /** Drops what was rendered but not played, and renders again from the renderer's state. */
  discardAhead(): void;
  /** Lets the output play, and asks the render function for blocks at once: an output may be
   *  opened before its renderer has anything to give. */
  resume(): void;
  close(): void;
}

/**
 * Writes into `channels` (one array of the block's length per output channel) from frame 0 and
 * answers how many frames it wrote; fewer than the block's length means nothing more can be
 * rendered for now (a chunk is missing, or the end was reached) and is asked again later.
 */
export type RenderBlock = (channels: readonly Float32Array[]) => number;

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
