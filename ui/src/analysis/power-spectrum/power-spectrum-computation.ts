// The main window's power spectrum: which interval to analyse, the automatic one-FFT-long
// selection, the FFT size picked in the power spectrum window, and the computations with their
// counter (stale results are dropped) and running count (the loading flag). Storage and events
// are the publisher's job; the curve itself is the worker's.

import { isFftSize, type PowerSpectrumSettings } from "../../settings/settings-types";
import {
  automaticSelection,
  readSpanSamples,
  resolveSampleSpan,
  spanSamplesInMemory,
  type SpectrumDocument,
  type SpectrumInterval,
} from "./power-spectrum-interval";
import { OneJobAtATime } from "./one-job-at-a-time";
import type { PowerSpectrumJob } from "./power-spectrum-worker-client";
import type { PowerSpectrumPoint, PowerSpectrumResult } from "./power-spectrum-types";

/** Everything a computation reads, as the main window holds it now. */
export interface PowerSpectrumInputs {
  readonly document: SpectrumDocument;
  readonly isDirty: boolean;
  /** The open file's path, or null without a file. */
  readonly path: string | null;
  readonly selection: SpectrumInterval | null;
  readonly selectionMarker: number | null;
  /** The channel of the last click. */
  readonly selectionChannel: number | null;
  readonly settings: PowerSpectrumSettings;
  /** Displayed frequency ÷ stored frequency (time-expanded recordings). */
  readonly interpretationFactor: number;
  /** The view's band on the stored scale. */
  readonly frequencyMin: number;
  readonly frequencyMax: number;
}

export interface PowerSpectrumContext {
  inputs(): PowerSpectrumInputs;
  /** Makes `selection` the current selection (kept as this very object) and clears the marker. */
  applySelection(selection: SpectrumInterval): void;
  /** A stored time as the main window shows it, with five decimals. */
  displayPreciseTime(seconds: number): string;
}

/** Stores before it sends, so a window starting in between finds the newest value. */
export interface PowerSpectrumPublisher {
  result(result: PowerSpectrumResult): void;
  loading(loading: boolean): void;
}

export interface PowerSpectrumCalculator {
  /** The curve, or null when the job was cancelled before it finished. */
  compute(job: PowerSpectrumJob): Promise<readonly PowerSpectrumPoint[] | null>;
  /** Stops the job being computed, if any; its promise then gives null. */
  cancelRunning(): void;
}

interface AutomaticSelection {
  readonly selection: SpectrumInterval;
  readonly time: number;
}

/** The values whose change forces a computation, compared one by one. */
function inputSignature(inputs: PowerSpectrumInputs, fftSize: number): readonly unknown[] {
  const { document, selection, settings } = inputs;
  return [
    document.channels.length,
    document.channels[0],
    document.audioWindowStartSample,
    document.duration,
    document.sampleRate,
    inputs.isDirty,
    inputs.path,
    selection?.start,
    selection?.end,
    selection?.channel,
    settings.windowKind,
    settings.logarithmic,
    settings.continuousUpdate,
    fftSize,
    inputs.interpretationFactor,
    inputs.frequencyMin,
    inputs.frequencyMax,
  ];
}

function sameSignature(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((value, index) => Object.is(value, b[index]));
}

export class PowerSpectrumComputation {
  private counter = 0;
  /** Computations numbered up to this one may not publish (the window closed meanwhile). */
  private staleThrough = 0;
  private running = 0;
  private fftOverride: number | null = null;
  private automatic: AutomaticSelection | null = null;
  private signature: readonly unknown[] = [];
  /**
   * The worker gets one request at a time: a computation started while it is busy stops the
   * running one, waits for its turn, and is skipped when a newer one started meanwhile, so a
   * dragged selection never queues up curves.
   */
  private readonly workerTurns = new OneJobAtATime();

  constructor(
    private readonly context: PowerSpectrumContext,
    private readonly calculator: PowerSpectrumCalculator,
    private readonly publisher: PowerSpectrumPublisher,
  ) {}

  /** The picked size while the window lives, else the settings' size. */
  fftSize(inputs: PowerSpectrumInputs = this.context.inputs()): number {
    return this.fftOverride ?? inputs.settings.fftSize;
  }

  hasSamples(): boolean {
    return (this.context.inputs().document.channels[0]?.length ?? 0) > 0;
  }

  /** Before opening: a marker without a selection becomes a one-FFT-long selection. */
  settleInterval(): void {
    const inputs = this.context.inputs();
    if (inputs.selection === null && inputs.selectionMarker !== null) {
      this.selectAt(inputs.selectionMarker, inputs.selectionChannel);
    }
  }

  /** A click while the window is open: a one-FFT-long selection there, on that channel. */
  selectInterval(time: number, channel: number | null): void {
    this.selectAt(time, channel);
  }

  windowOpened(): void {
    void this.compute(true);
  }

  /** Forgets the picked size; a computation still running will not publish. */
  windowClosed(): void {
    this.fftOverride = null;
    this.staleThrough = this.counter;
    this.calculator.cancelRunning();
    // Back on the settings' size, the stored result follows it, so a window opened later with
    // that size shows it at once.
    this.inputsChanged();
  }

  /** A size picked in the window: an automatic selection is rebuilt with it, else recomputed. */
  fftSizePicked(fftSize: number): void {
    if (!isFftSize(fftSize)) return;
    this.fftOverride = fftSize;
    const { selection } = this.context.inputs();
    if (this.automatic !== null && selection === this.automatic.selection) {
      this.selectAt(this.automatic.time, this.automatic.selection.channel);
    } else {
      void this.compute(true);
    }
  }

  /** Called on any change of the main window: recomputes when something it reads has changed. */
  inputsChanged(): void {
    const signature = this.currentSignature();
    if (sameSignature(signature, this.signature)) return;
    this.signature = signature;
    if (this.context.inputs().document.channels.length > 0) void this.compute(true);
  }

  /**
   * One computation; an unforced one is skipped when continuous update is off. Resolves when it
   * has ended, published or not.
   */
  async compute(forced: boolean): Promise<void> {
    const inputs = this.context.inputs();
    if (!forced && !inputs.settings.continuousUpdate) return;
    this.signature = this.currentSignature();
    this.counter += 1;
    const number = this.counter;
    // Whatever the worker is computing is stale from now on.
    this.calculator.cancelRunning();
    // The request goes to the worker before the loading state is stored and sent, so the worker
    // starts while the main window is still busy with this change.
    const running = this.run(inputs, number);
    this.begin();
    try {
      const result = await running;
      if (result !== null && this.isCurrent(number)) this.publisher.result(result);
    } catch (error) {
      console.error("Unable to compute the power spectrum.", error);
    } finally {
      this.end();
    }
  }

  private isCurrent(number: number): boolean {
    return number === this.counter && number > this.staleThrough;
  }

  private async run(
    inputs: PowerSpectrumInputs,
    number: number,
  ): Promise<PowerSpectrumResult | null> {
    const { document, settings } = inputs;
    const span = resolveSampleSpan(document, inputs.selection);
    if (span === null) return null;
    // Samples held in memory go to the worker in the task that asked for them, ahead of the
    // redraws the same change queued in the main window.
    const samples = spanSamplesInMemory(document, span) ?? (await readSpanSamples(document, span));
    // A newer computation has started while the samples were read: the worker is spared.
    if (samples === null || !this.isCurrent(number)) return null;
    const fftSize = this.fftSize(inputs);
    const factor = inputs.interpretationFactor;
    const values = await this.workerTurns.run(
      () => this.isCurrent(number),
      () =>
        this.calculator.compute({
          samples,
          sampleRate: document.sampleRate * factor,
          fftSize,
          windowKind: settings.windowKind,
        }),
    );
    if (values === null) return null;
    const { start, end } = span.interval;
    return {
      values,
      frequencyMin: inputs.frequencyMin * factor,
      frequencyMax: inputs.frequencyMax * factor,
      interval: `${this.context.displayPreciseTime(start)} — ${this.context.displayPreciseTime(end)}`,
      settings: { ...settings, fftSize },
    };
  }

  private selectAt(time: number, channel: number | null): void {
    const inputs = this.context.inputs();
    const { sampleRate, duration } = inputs.document;
    if (!(sampleRate > 0)) return;
    const selection = automaticSelection(time, channel, this.fftSize(inputs), sampleRate, duration);
    this.automatic = { selection, time };
    this.context.applySelection(selection);
    // The selection's own change notice normally got here first; this covers a host without one.
    this.inputsChanged();
  }

  private currentSignature(): readonly unknown[] {
    const inputs = this.context.inputs();
    return inputSignature(inputs, this.fftSize(inputs));
  }

  private begin(): void {
    this.running += 1;
    if (this.running === 1) this.publisher.loading(true);
  }

  private end(): void {
    this.running -= 1;
    if (this.running === 0) this.publisher.loading(false);
  }
}
