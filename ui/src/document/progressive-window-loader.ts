// Keeps a window of a document too large to hold whole around the view: when the view's centre
// leaves the samples in memory, a window of 2 to 8 s is read after a short quiet spell, or taken
// at once from a cache of recent windows. It never holds a whole document and never edits one.

import { AudioRangeCache } from "./audio-range-cache";
import { browserTimers, type DocumentTimers } from "./document-host";
import type { EditTimeline } from "./edit-timeline";
import { MAX_FRAMES_PER_READ } from "./edit-timeline";
import type { DocumentRangeReader, SampleBlock } from "./sample-block";

export const PROGRESSIVE_WINDOW_DEBOUNCE_MS = 180;
export const MIN_WINDOW_SECONDS = 2;
export const MAX_WINDOW_SECONDS = 8;

export interface FrameWindow {
  readonly start: number;
  readonly count: number;
}

function positiveFinite(value: number): boolean {
  return value > 0 && Number.isFinite(value);
}

/**
 * The window to hold for a view: twice the view's duration (2 to 8 s, at most 2,000,000 frames)
 * centred on the view and kept inside the document; null when there is nothing to read.
 */
export function planProgressiveWindow(
  viewStart: number,
  viewDuration: number,
  sampleRate: number,
  totalFrames: number,
): FrameWindow | null {
  if (
    !Number.isFinite(viewStart) ||
    !positiveFinite(viewDuration) ||
    !positiveFinite(sampleRate) ||
    !positiveFinite(totalFrames)
  ) {
    return null;
  }
  const first = Math.max(0, Math.min(totalFrames, Math.floor(viewStart * sampleRate)));
  const last = Math.max(
    first,
    Math.min(totalFrames, Math.ceil((viewStart + viewDuration) * sampleRate)),
  );
  const seconds = Math.min(MAX_WINDOW_SECONDS, Math.max(MIN_WINDOW_SECONDS, 2 * viewDuration));
  const size = Math.min(
    totalFrames,
    MAX_FRAMES_PER_READ,
    Math.max(1, Math.ceil(seconds * sampleRate)),
  );
  const start = Math.max(
    0,
    Math.min(Math.max(0, totalFrames - size), Math.floor((first + last) / 2 - size / 2)),
  );
  const count = Math.min(totalFrames - start, size);
  return count > 0 ? { start, count } : null;
}

/** Everything the loader looks at; it runs again whenever one of them changes. */
export interface ProgressiveWindowInputs {
  readonly timeline: EditTimeline | null;
  readonly activePath: string | null;
  readonly channels: readonly Float32Array[];
  readonly windowStart: number;
  readonly sampleRate: number;
  /** The metadata's frame count, for a document without a timeline. */
  readonly metadataSampleCount: number | undefined;
  readonly viewStart: number;
  readonly viewDuration: number;
  /** Absent while there is no document to read. */
  readonly reader: DocumentRangeReader | undefined;
}

export interface ProgressiveWindowTarget {
  /** Makes the block the document's samples in memory. */
  setWindow(block: SampleBlock): void;
  reportReadFailure(error: unknown): void;
}

export class ProgressiveWindowLoader {
  private sourceKey: string | undefined;
  /** The request read and not yet answered; an answer for anything else is dropped. */
  private pending: string | null = null;
  private timer: unknown = null;

  constructor(
    private readonly target: ProgressiveWindowTarget,
    private readonly timers: DocumentTimers = browserTimers,
    private readonly cache: AudioRangeCache = new AudioRangeCache(),
  ) {}

  update(inputs: ProgressiveWindowInputs): void {
    this.cancelTimer();
    const key = inputs.timeline?.id ?? inputs.activePath ?? "";
    if (key !== this.sourceKey) {
      this.cache.clear();
      this.sourceKey = key;
      this.pending = null;
    }

    const { channels, windowStart, sampleRate, reader } = inputs;
    const loaded = channels[0]?.length ?? 0;
    const total = inputs.timeline ? inputs.timeline.length : (inputs.metadataSampleCount ?? 0);
    const partial = total > 0 && loaded > 0 && loaded < total;
    if (key !== "" && sampleRate > 0 && partial) {
      this.cache.put(key, {
        channels,
        startSample: windowStart,
        sampleCount: loaded,
        duration: loaded / sampleRate,
      });
    }

    const centre = Math.floor((inputs.viewStart + inputs.viewDuration / 2) * sampleRate);
    const centreHeld = centre >= windowStart && centre < windowStart + loaded;
    if (key === "" || reader === undefined || !partial || centreHeld) {
      this.pending = null;
      return;
    }
    const window = planProgressiveWindow(inputs.viewStart, inputs.viewDuration, sampleRate, total);
    if (window === null) return;

    const cached = this.cache.get(key, window.start, window.count, sampleRate);
    if (cached !== undefined) {
      this.pending = null;
      this.target.setWindow(cached);
      return;
    }

    const request = `${key}:${window.start}:${window.count}`;
    if (this.pending === request) return;
    // A read still on its way was for a view the user has left.
    this.pending = null;
    this.timer = this.timers.setTimeout(() => {
      this.timer = null;
      this.read(request, key, window, reader);
    }, PROGRESSIVE_WINDOW_DEBOUNCE_MS);
  }

  /** Stops the timer and drops every answer still to come. */
  dispose(): void {
    this.cancelTimer();
    this.pending = null;
    this.sourceKey = undefined;
    this.cache.clear();
  }

  private read(request: string, key: string, window: FrameWindow, reader: DocumentRangeReader) {
    this.pending = request;
    reader(window.start, window.count).then(
      (block) => {
        if (this.pending !== request) return;
        this.pending = null;
        this.cache.put(key, block);
        this.target.setWindow(block);
      },
      (error: unknown) => {
        if (this.pending !== request) return;
        this.pending = null;
        this.target.reportReadFailure(error);
      },
    );
  }

  private cancelTimer(): void {
    if (this.timer !== null) {
      this.timers.clearTimeout(this.timer);
      this.timer = null;
    }
  }
}
