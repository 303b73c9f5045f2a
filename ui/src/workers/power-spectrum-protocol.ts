// The power spectrum worker's answers, as functions of the messages it receives (and of work
// memory the caller may lend): the curve, the failure's message under the same id so the main
// window never waits for an answer that will not come, or word that the computation was dropped.
// Posting messages and matching answers belong to the main window's client.

import {
  powerSpectrumSlices,
  PowerSpectrumScratch,
} from "../analysis/power-spectrum/power-spectrum-estimator";
import type {
  PowerSpectrumMessage,
  PowerSpectrumRequest,
  PowerSpectrumResponse,
} from "../analysis/power-spectrum/power-spectrum-types";

function failure(id: number, error: unknown): PowerSpectrumResponse {
  return { id, error: error instanceof Error ? error.message : String(error) };
}

/**
 * Runs requests slice by slice, giving the worker's other messages a turn between slices, so that
 * a cancellation (or a newer request, which cancels the older one) stops a computation within a
 * slice instead of after the whole of it. Every request gets exactly one answer.
 */
export class SlicedPowerSpectrumRunner {
  private running: { cancelled: boolean } | null = null;

  constructor(
    private readonly answer: (response: PowerSpectrumResponse) => void,
    /** Resolves once the messages already waiting have been handled. */
    private readonly nextTurn: () => Promise<void>,
    private readonly scratch = new PowerSpectrumScratch(),
  ) {}

  receive(message: PowerSpectrumMessage): void {
    if (this.running !== null) this.running.cancelled = true;
    if ("cancel" in message) return;
    void this.run(message);
  }

  private async run(request: PowerSpectrumRequest): Promise<void> {
    const job = { cancelled: false };
    this.running = job;
    const { id, samples, sampleRate, fftSize, windowKind } = request;
    try {
      const slices = powerSpectrumSlices(samples, sampleRate, fftSize, windowKind, this.scratch);
      for (;;) {
        const slice = slices.next();
        if (slice.done === true) {
          this.answer({ id, values: slice.value });
          return;
        }
        await this.nextTurn();
        // Checked before the next slice: a newer computation may own the work memory now.
        if (job.cancelled) {
          this.answer({ id, cancelled: true });
          return;
        }
      }
    } catch (error) {
      this.answer(failure(id, error));
    } finally {
      if (this.running === job) this.running = null;
    }
  }
}
