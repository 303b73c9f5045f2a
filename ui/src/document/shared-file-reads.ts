// File range reads that share the reads still on their way: a range that overlaps them waits for
// them and reads only its gaps, so the display's tile reads and a whole-file load never fetch the
// same frames twice. It keeps nothing once a read is answered; caching is the range cache's job.

import type { FileSampleReader, SampleBlock } from "./sample-block";

interface PendingRead {
  readonly path: string;
  readonly start: number;
  readonly end: number;
  readonly block: Promise<SampleBlock>;
}

interface Piece {
  readonly from: number;
  readonly to: number;
  readonly read: PendingRead;
}

export class SharedFileReads {
  private pending: PendingRead[] = [];

  constructor(private readonly readFile: FileSampleReader) {}

  /** Frames [start, start + count) of `path`, from the reads in flight and new reads of the rest. */
  readonly read: FileSampleReader = async (path, start, count) => {
    if (!(count > 0)) return this.readFile(path, start, count);
    const end = start + count;
    const pieces = this.pieces(path, start, end);
    if (pieces.length === 1 && pieces[0].read.start === start && pieces[0].read.end === end) {
      return pieces[0].read.block;
    }
    const blocks = await Promise.all(pieces.map((piece) => piece.read.block));
    const channelCount = Math.min(...blocks.map((block) => block.channels.length));
    const channels = Array.from({ length: channelCount }, (_, channel) => {
      if (pieces.length === 1) {
        const offset = start - pieces[0].read.start;
        return blocks[0].channels[channel].subarray(offset, offset + count);
      }
      const joined = new Float32Array(count);
      pieces.forEach((piece, index) => {
        const offset = piece.from - piece.read.start;
        const source = blocks[index].channels[channel].subarray(
          offset,
          offset + piece.to - piece.from,
        );
        joined.set(source, piece.from - start);
      });
      return joined;
    });
    const first = blocks[0];
    // The file's rate, as the first block's frames per second.
    const duration = first.duration > 0 ? count / (first.sampleCount / first.duration) : 0;
    return { channels, startSample: start, sampleCount: count, duration };
  };

  /** Walks [start, end): each stretch comes from a read in flight, or from a new read of the gap. */
  private pieces(path: string, start: number, end: number): Piece[] {
    const pieces: Piece[] = [];
    let at = start;
    while (at < end) {
      const covering = this.pending.find(
        (read) => read.path === path && read.start <= at && at < read.end,
      );
      if (covering !== undefined) {
        const to = Math.min(end, covering.end);
        pieces.push({ from: at, to, read: covering });
        at = to;
        continue;
      }
      const next = Math.min(
        end,
        ...this.pending
          .filter((read) => read.path === path && read.start > at)
          .map((read) => read.start),
      );
      pieces.push({ from: at, to: next, read: this.start(path, at, next) });
      at = next;
    }
    return pieces;
  }

  private start(path: string, start: number, end: number): PendingRead {
    const read: PendingRead = {
      path,
      start,
      end,
      block: this.readFile(path, start, end - start).finally(() => {
        this.pending = this.pending.filter((other) => other !== read);
      }),
    };
    this.pending.push(read);
    return read;
  }
}
