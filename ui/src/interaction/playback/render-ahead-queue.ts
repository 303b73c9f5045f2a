// The audio side of the render-ahead output: the blocks the page rendered ahead, played in the
// order they came, frame by frame into the output's quanta, with counts of what was played and
// what is still queued. It renders nothing itself; when it runs dry it plays silence.

export const RENDER_AHEAD_PROCESSOR = "render-ahead";
/** The audio side reports its position every this many 128-frame quanta (about 12 ms). */
export const REPORT_QUANTA = 4;

/** What the page sends, numbered in order: blocks (one array per channel, all of one length),
 *  after dropping every queued frame when `discard` is set. */
export interface RenderAheadMessage {
  readonly sequence: number;
  readonly discard: boolean;
  readonly blocks: readonly (readonly Float32Array[])[];
}

/** What the audio side reports back after a quantum. */
export interface PlayReport {
  /** The last message received. */
  readonly sequence: number;
  readonly playedFrames: number;
  readonly queuedFrames: number;
  /** The audio clock at the end of the quantum. */
  readonly contextTime: number;
}

export class RenderAheadQueue {
  private blocks: (readonly Float32Array[])[] = [];
  /** Frames of the first queued block already played. */
  private offset = 0;
  private queued = 0;
  private played = 0;
  private sequence = 0;

  report(contextTime: number): PlayReport {
    return {
      sequence: this.sequence,
      playedFrames: this.played,
      queuedFrames: this.queued,
      contextTime,
    };
  }

  receive(message: RenderAheadMessage): void {
    this.sequence = message.sequence;
    if (message.discard) {
      this.blocks = [];
      this.offset = 0;
      this.queued = 0;
    }
    for (const block of message.blocks) {
      const length = block[0]?.length ?? 0;
      if (length === 0) continue;
      this.blocks.push(block);
      this.queued += length;
    }
  }

  /** Fills every output channel from the queue, with silence past its end. */
  fill(outputs: readonly Float32Array[]): void {
    const frames = outputs[0]?.length ?? 0;
    let written = 0;
    while (written < frames && this.blocks.length > 0) {
      const block = this.blocks[0];
      const length = block[0].length;
      const count = Math.min(frames - written, length - this.offset);
      outputs.forEach((output, channel) => {
        const source = block[channel];
        if (source) output.set(source.subarray(this.offset, this.offset + count), written);
        else output.fill(0, written, written + count);
      });
      written += count;
      this.offset += count;
      if (this.offset >= length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    for (const output of outputs) output.fill(0, written);
    this.played += written;
    this.queued -= written;
  }
}
