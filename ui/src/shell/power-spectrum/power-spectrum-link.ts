// Ties the main window's power spectrum computation to the rest of the window: the worker, the
// two storage keys and the events (stored before sent), the window operations' and the other
// windows' hooks, and the cursor store's click. What the computation reads comes from the caller.

import {
  PowerSpectrumComputation,
  type PowerSpectrumPublisher,
} from "../../analysis/power-spectrum/power-spectrum-computation";
import {
  PowerSpectrumWorkerClient,
  powerSpectrumWorkerPort,
  type PowerSpectrumWorkerPort,
} from "../../analysis/power-spectrum/power-spectrum-worker-client";
import {
  STORAGE_KEYS,
  writeStoredText,
  type KeyValueStorage,
} from "../../storage/key-value-storage";
import type { OtherWindowsHooks } from "../windows/other-windows-state";
import { WINDOW_EVENTS } from "../windows/window-events";
import type { PowerSpectrumSource } from "../windows/window-operations";
import type { EventBus } from "../windows/window-shell";
import {
  followPowerSpectrumInputs,
  powerSpectrumContext,
  type PowerSpectrumSources,
} from "./main-window-power-spectrum";
import { afterFirstPaint, deferredWorker } from "../../platform/deferred-worker";

function store(storage: KeyValueStorage, key: string, value: unknown): void {
  writeStoredText(storage, key, JSON.stringify(value));
}

export function powerSpectrumPublisher(
  storage: KeyValueStorage,
  bus: EventBus,
): PowerSpectrumPublisher {
  const send = (name: string, payload: unknown) =>
    bus.emit(name, payload).catch((error: unknown) => {
      console.error("Unable to send an event to the windows.", error);
    });
  return {
    result: (result) => {
      store(storage, STORAGE_KEYS.powerSpectrum, result);
      void send(WINDOW_EVENTS.powerSpectrumUpdate, result);
    },
    loading: (loading) => {
      store(storage, STORAGE_KEYS.powerSpectrumLoading, loading);
      void send(WINDOW_EVENTS.powerSpectrumLoadingState, { loading });
    },
  };
}

/**
 * The page's worker, started at its first request or after the first screen; its failure, or
 * stopping it, fails the requests it owes.
 */
export function createPowerSpectrumWorker(): { port: PowerSpectrumWorkerPort; terminate(): void } {
  const worker = deferredWorker(
    () =>
      new Worker(new URL("../../workers/power-spectrum-worker.ts", import.meta.url), {
        type: "module",
      }),
    afterFirstPaint,
  );
  return { port: powerSpectrumWorkerPort(worker), terminate: () => worker.terminate() };
}

/**
 * The main window's power spectrum as the other parts call it. It exists before the frame (the
 * window operations need its source at once) and computes once `attach` gave it its sources.
 */
export class PowerSpectrumLink {
  private computation: PowerSpectrumComputation | null = null;
  private stops: (() => void)[] = [];

  constructor(
    private readonly storage: KeyValueStorage,
    private readonly bus: EventBus,
  ) {}

  /** For the window operations (open, toggle). */
  readonly source: PowerSpectrumSource = {
    hasSamples: () => this.computation?.hasSamples() ?? false,
    settleInterval: () => this.computation?.settleInterval(),
    recompute: () => void this.computation?.compute(true),
  };

  /** For the state and FFT size events of the power spectrum window. */
  readonly hooks: Pick<
    OtherWindowsHooks,
    "powerSpectrumOpened" | "powerSpectrumClosed" | "powerSpectrumFftOverrideChanged"
  > = {
    powerSpectrumOpened: () => this.computation?.windowOpened(),
    powerSpectrumClosed: () => this.computation?.windowClosed(),
    powerSpectrumFftOverrideChanged: (fftSize) => this.computation?.fftSizePicked(fftSize),
  };

  /** A click in navigate mode while the window is open (the cursor store's host calls it). */
  selectPowerSpectrumInterval(time: number, channel: number): void {
    this.computation?.selectInterval(time, channel);
  }

  attach(sources: PowerSpectrumSources, worker = createPowerSpectrumWorker()): void {
    const client = new PowerSpectrumWorkerClient(worker.port);
    const computation = new PowerSpectrumComputation(
      powerSpectrumContext(sources),
      client,
      powerSpectrumPublisher(this.storage, this.bus),
    );
    this.computation = computation;
    this.stops = [
      followPowerSpectrumInputs(sources, computation),
      () => {
        worker.terminate();
        client.failAll(new Error("The power spectrum worker was stopped."));
      },
    ];
  }

  dispose(): void {
    this.stops.forEach((stop) => stop());
    this.stops = [];
    this.computation = null;
  }
}
