// Records of the power spectrum: one point of the curve, the result the main window publishes to
// the power spectrum window and keeps in storage, and the worker's request and response. Only
// shapes and the check a receiver applies to an untrusted result live here.

import type { PowerSpectrumSettings } from "../../settings/settings-types";
import type { WindowKind } from "../../spectral/window";

export interface PowerSpectrumPoint {
  /** Hertz on the displayed (interpreted) scale. */
  readonly frequency: number;
  readonly decibels: number;
}

export interface PowerSpectrumResult {
  /** Bins 0 … N/2 − 1 in increasing frequency. */
  readonly values: readonly PowerSpectrumPoint[];
  /** The main window's visible band, interpreted. */
  readonly frequencyMin: number;
  readonly frequencyMax: number;
  /** The analysed interval's start and end as the main window shows times. */
  readonly interval: string;
  /** The power settings used, with the FFT size actually used. */
  readonly settings: PowerSpectrumSettings;
}

export interface PowerSpectrumRequest {
  readonly id: number;
  readonly samples: Float32Array<ArrayBuffer>;
  /** The interpreted rate, so that frequencies come out on the displayed scale. */
  readonly sampleRate: number;
  readonly fftSize: number;
  readonly windowKind: WindowKind;
}

/** Asks the worker to drop the computation it is running, if any. */
export interface PowerSpectrumCancel {
  readonly cancel: true;
}

export type PowerSpectrumMessage = PowerSpectrumRequest | PowerSpectrumCancel;

export type PowerSpectrumResponse =
  | { readonly id: number; readonly values: readonly PowerSpectrumPoint[] }
  | { readonly id: number; readonly error: string }
  | { readonly id: number; readonly cancelled: true };

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isPoint(value: unknown): value is PowerSpectrumPoint {
  return (
    isRecord(value) && typeof value.frequency === "number" && typeof value.decibels === "number"
  );
}

/** The result when the value has the result's shape (any window may send anything), else null. */
export function readPowerSpectrumResult(value: unknown): PowerSpectrumResult | null {
  if (
    !isRecord(value) ||
    !Array.isArray(value.values) ||
    !value.values.every(isPoint) ||
    !isRecord(value.settings) ||
    typeof value.settings.fftSize !== "number"
  ) {
    return null;
  }
  const settings = value.settings as unknown as PowerSpectrumSettings;
  return {
    values: value.values,
    frequencyMin: typeof value.frequencyMin === "number" ? value.frequencyMin : 0,
    frequencyMax: typeof value.frequencyMax === "number" ? value.frequencyMax : 1,
    interval: typeof value.interval === "string" ? value.interval : "",
    settings: {
      fftSize: settings.fftSize,
      windowKind: typeof settings.windowKind === "string" ? settings.windowKind : "hann",
      logarithmic: settings.logarithmic !== false,
      continuousUpdate: settings.continuousUpdate !== false,
    },
  };
}
