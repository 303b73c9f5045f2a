// Keeps rendered blocks scheduled back to back on the audio clock, a few seconds ahead of it, so
// the audio thread plays them with no script of ours: a busy page only has to catch up before
// the schedule runs out. It owns no audio context; the sink that plays a block and reads the
// clock is handed in, and nothing here decides what a block holds.

import type { RenderBlock } from "./audio-environment";

/** Seconds of sound kept scheduled ahead of the audio clock. */
export const SCHEDULE_AHEAD_SECONDS = 3;
/** A block scheduled after a start, a discard or a lapse begins this long after the clock's
 *  present, which the audio thread may already have rendered past. */
export const START_MARGIN_SECONDS = 0.05;

/** A scheduled block, which can still be cut short or cancelled. */
export interface PlayingBlock {
  /** Stops the block at the audio clock's `when`; at or before its start, it plays nothing. */
  stopAt(when: number): void;
}

/** The audio side: its clock and a way to play channels from a time on it. */
export interface BlockSink {
  readonly sampleRate: number;
  /** The audio clock, in seconds. */
  now(): number;
  play(channels: readonly Float32Array[], when: number): PlayingBlock;
}

export interface BlockScheduleOptions {
  readonly sink: BlockSink;
  readonly channelCount: number;
  readonly blockFrames: number;
  readonly render: RenderBlock;
  readonly aheadSeconds?: number;
}

interface ScheduledBlock {
  readonly start: number;
  readonly frames: number;
  readonly handle: PlayingBlock;
}

export class BlockSchedule {
  private blocks: readonly ScheduledBlock[] = [];
  /** Frames of blocks that ended and were dropped from the list. */
  private finishedFrames = 0;
  /** Where the run of back-to-back blocks began on the audio clock, and how many frames it
   *  holds: start times come from whole frame counts, so blocks meet sample on sample. */
  private runOrigin = 0;
  private runFrames = 0;
  private readonly sampleRate: number;
  private readonly aheadSeconds: number;

  constructor(private readonly options: BlockScheduleOptions) {
    this.sampleRate = options.sink.sampleRate;
    this.aheadSeconds = options.aheadSeconds ?? SCHEDULE_AHEAD_SECONDS;
  }

  /** Frames played by the audio clock's present; gaps in the schedule play none. */
  playedFrames(): number {
    const now = this.options.sink.now();
    return this.blocks.reduce(
      (sum, block) =>
        sum + Math.min(block.frames, Math.max(0, (now - block.start) * this.sampleRate)),
      this.finishedFrames,
    );
  }

  /** Frames scheduled but not played yet. */
  queuedFrames(): number {
    const scheduled = this.blocks.reduce((sum, block) => sum + block.frames, this.finishedFrames);
    return scheduled - this.playedFrames();
  }

  /** Renders and schedules blocks until the schedule reaches far enough ahead or the renderer
   *  has nothing more for now. */
  topUp(): void {
    const { sink, channelCount, blockFrames, render } = this.options;
    const now = sink.now();
    this.dropFinished(now);
    // A schedule that ran out (a starved renderer, or a page held up too long) starts a new run.
    if (this.runEnd() < now + START_MARGIN_SECONDS) this.startRun(now);
    const horizon = now + this.aheadSeconds;
    while (this.runEnd() < horizon) {
      const channels = Array.from({ length: channelCount }, () => new Float32Array(blockFrames));
      const written = Math.min(blockFrames, Math.max(0, render(channels)));
      if (written > 0) {
        const start = this.runEnd();
        const played = channels.map((channel) => channel.subarray(0, written));
        this.blocks = [
          ...this.blocks,
          { start, frames: written, handle: sink.play(played, start) },
        ];
        this.runFrames += written;
      }
      if (written < blockFrames) break;
    }
  }

  /** Drops what was scheduled but not played and schedules again from the renderer's state,
   *  a moment after the clock's present. */
  discardAhead(): void {
    const now = this.options.sink.now();
    this.dropFinished(now);
    this.startRun(now);
    const cut = this.runOrigin;
    const kept: ScheduledBlock[] = [];
    for (const block of this.blocks) {
      if (block.start + block.frames / this.sampleRate <= cut) {
        kept.push(block);
        continue;
      }
      block.handle.stopAt(cut);
      if (block.start < cut) {
        kept.push({ ...block, frames: Math.round((cut - block.start) * this.sampleRate) });
      }
    }
    this.blocks = kept;
    this.topUp();
  }

  private runEnd(): number {
    return this.runOrigin + this.runFrames / this.sampleRate;
  }

  private startRun(now: number): void {
    this.runOrigin = Math.ceil((now + START_MARGIN_SECONDS) * this.sampleRate) / this.sampleRate;
    this.runFrames = 0;
  }

  private dropFinished(now: number): void {
    const ended = (block: ScheduledBlock) => block.start + block.frames / this.sampleRate <= now;
    this.finishedFrames += this.blocks.filter(ended).reduce((sum, block) => sum + block.frames, 0);
    this.blocks = this.blocks.filter((block) => !ended(block));
  }
}
