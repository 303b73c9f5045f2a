// The page's side of the render-ahead output: it keeps three seconds of rendered blocks queued
// ahead of what the audio side has played, topping the queue up whenever a play report comes,
// and estimates between reports how far the output has played. It owns no audio context; the
// port it posts to and the clock it reads are handed in.

import type { RenderBlock } from "./audio-environment";
import { REPORT_QUANTA, type PlayReport, type RenderAheadMessage } from "./render-ahead-queue";

// Under a load of 15 to 20 on two cores the page's thread was measured missing the worklet's
// reports for longer than a second and a half; three seconds left the queue never empty.
export const RENDER_AHEAD_SECONDS = 3;
const QUANTUM_FRAMES = 128;
/** Rendered blocks go to the audio side in messages of about this much sound. */
const POST_SECONDS = 0.25;
// Between two reports the audio clock moves on; the estimate follows it for at most two report
// intervals, so an output whose reports are late is not taken to have played far ahead.
const ESTIMATE_LIMIT_FRAMES = 2 * REPORT_QUANTA * QUANTUM_FRAMES;

export interface RenderAheadOptions {
  readonly channelCount: number;
  readonly blockFrames: number;
  readonly sampleRate: number;
  readonly render: RenderBlock;
  readonly post: (message: RenderAheadMessage, transfer: Transferable[]) => void;
  readonly aheadSeconds?: number;
}

interface Posted {
  readonly sequence: number;
  readonly discard: boolean;
  readonly frames: number;
}

export class RenderAhead {
  private report: PlayReport = { sequence: 0, playedFrames: 0, queuedFrames: 0, contextTime: 0 };
  /** Messages the audio side had not received at its last report. */
  private inFlight: Posted[] = [];
  private sequence = 0;
  private discardPending = false;
  private readonly aheadFrames: number;

  constructor(private readonly options: RenderAheadOptions) {
    this.aheadFrames = Math.ceil(
      (options.aheadSeconds ?? RENDER_AHEAD_SECONDS) * options.sampleRate,
    );
  }

  /** Frames the audio side has played by the audio clock's `contextTime`. */
  playedFrames(contextTime: number): number {
    const { playedFrames, queuedFrames } = this.report;
    const playable = queuedFrames + sumFrames(this.inFlight);
    return playedFrames + Math.min(this.sinceReport(contextTime), ESTIMATE_LIMIT_FRAMES, playable);
  }

  /** Frames rendered and posted but not played by `contextTime`. */
  queuedFrames(contextTime: number): number {
    const discards = this.inFlight.filter((posted) => posted.discard);
    const lastDiscard = discards.at(-1);
    if (lastDiscard) {
      return sumFrames(this.inFlight.filter(({ sequence }) => sequence >= lastDiscard.sequence));
    }
    const left = Math.max(0, this.report.queuedFrames - this.sinceReport(contextTime));
    return left + sumFrames(this.inFlight);
  }

  receiveReport(report: PlayReport, contextTime: number): void {
    this.report = report;
    this.inFlight = this.inFlight.filter((posted) => posted.sequence > report.sequence);
    this.topUp(contextTime);
  }

  /** Renders blocks until the queue is full again or the renderer has nothing more for now. */
  topUp(contextTime: number): void {
    const { channelCount, blockFrames, render } = this.options;
    let queued = this.discardPending ? 0 : this.queuedFrames(contextTime);
    let blocks: Float32Array[][] = [];
    let frames = 0;
    while (queued < this.aheadFrames) {
      const channels = Array.from({ length: channelCount }, () => new Float32Array(blockFrames));
      const written = Math.min(blockFrames, Math.max(0, render(channels)));
      if (written > 0) {
        blocks.push(channels.map((channel) => channel.subarray(0, written)));
        queued += written;
        frames += written;
      }
      if (written < blockFrames) break;
      // A start or a discard leaves the audio side with nothing: it gets its first blocks
      // while the rest of the queue is still being rendered.
      if (frames >= this.options.sampleRate * POST_SECONDS) {
        this.postBlocks(blocks, frames);
        blocks = [];
        frames = 0;
      }
    }
    if (blocks.length > 0 || this.discardPending) this.postBlocks(blocks, frames);
  }

  private postBlocks(blocks: Float32Array[][], frames: number): void {
    const message: RenderAheadMessage = {
      sequence: ++this.sequence,
      discard: this.discardPending,
      blocks,
    };
    this.discardPending = false;
    this.inFlight.push({ sequence: message.sequence, discard: message.discard, frames });
    this.options.post(
      message,
      blocks.flatMap((block) => block.map((channel) => channel.buffer)),
    );
  }

  /** Drops what was rendered but not played and renders again from the renderer's new state. */
  discardAhead(contextTime: number): void {
    this.discardPending = true;
    this.topUp(contextTime);
  }

  private sinceReport(contextTime: number): number {
    return Math.max(0, (contextTime - this.report.contextTime) * this.options.sampleRate);
  }
}

function sumFrames(posted: readonly Posted[]): number {
  return posted.reduce((sum, { frames }) => sum + frames, 0);
}
