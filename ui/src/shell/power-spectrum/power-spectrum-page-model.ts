// The power spectrum window's state: the last result (first from storage, then from updates),
// the loading flag, the FFT size picked in its selector and the cursor reading. It talks to the
// main window only through events; drawing and layout belong to the view.

import {
  readPowerSpectrumResult,
  type PowerSpectrumResult,
} from "../../analysis/power-spectrum/power-spectrum-types";
import type { CursorReading } from "../../analysis/power-spectrum/spectrum-plot";
import {
  readStoredText,
  STORAGE_KEYS,
  type KeyValueStorage,
} from "../../storage/key-value-storage";
import { readPowerSpectrumLoading } from "../settings/settings-storage";
import { isFftSize } from "../../settings/settings-types";
import { WINDOW_EVENTS } from "../windows/window-events";
import type { EventBus, Unlisten } from "../windows/window-shell";

/**
 * How long a computation runs before the page shows the loading notice. A curve that follows the
 * selection within this time replaces the previous one directly: a notice in between would only
 * flash, and painting it delays the new curve by a display frame.
 */
export const LOADING_NOTICE_DELAY_MS = 100;

export interface PowerSpectrumPageState {
  readonly result: PowerSpectrumResult | null;
  /** Whether the loading notice is shown (the curve hidden). */
  readonly loading: boolean;
  readonly pickedFftSize: number | null;
  readonly cursor: CursorReading | null;
}

/** The stored result, kept only when it was computed with the size the address asks for. */
export function readStoredResult(
  storage: KeyValueStorage,
  addressFftSize: number | null,
): PowerSpectrumResult | null {
  const text = readStoredText(storage, STORAGE_KEYS.powerSpectrum);
  if (text === null) return null;
  let result: PowerSpectrumResult | null;
  try {
    result = readPowerSpectrumResult(JSON.parse(text));
  } catch {
    return null;
  }
  if (result === null) return null;
  return addressFftSize === null || result.settings.fftSize === addressFftSize ? result : null;
}

export class PowerSpectrumPageModel {
  private state: PowerSpectrumPageState;
  private readonly listeners = new Set<() => void>();
  /** The main window's last word: a computation is running. The notice follows after a delay. */
  private computing: boolean;
  private noticeTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly bus: EventBus,
    storage: KeyValueStorage,
    addressFftSize: number | null,
  ) {
    const size = isFftSize(addressFftSize) ? addressFftSize : null;
    // A window opening in the middle of a computation cannot tell how long it has run.
    this.computing = readPowerSpectrumLoading(storage);
    this.state = {
      result: readStoredResult(storage, size),
      loading: this.computing,
      pickedFftSize: null,
      cursor: null,
    };
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): PowerSpectrumPageState => this.state;

  /** Follows the main window's updates and loading states. */
  listen(): Unlisten {
    const stops = [
      this.bus.listen(WINDOW_EVENTS.powerSpectrumUpdate, (payload) => {
        const result = readPowerSpectrumResult(payload);
        if (result === null) return;
        this.stopComputing();
        this.commit({ result, loading: false });
      }),
      this.bus.listen(WINDOW_EVENTS.powerSpectrumLoadingState, (payload) => {
        const loading =
          typeof payload === "object" && payload !== null && "loading" in payload
            ? payload.loading
            : null;
        if (loading === true) this.startComputing();
        else if (loading === false) {
          this.stopComputing();
          if (this.state.loading) this.commit({ loading: false });
        }
      }),
    ];
    return () => {
      stops.forEach((stop) => stop());
      this.stopComputing();
    };
  }

  /** The selector: remembered here, and asked of the main window. */
  pickFftSize(fftSize: number): void {
    if (!isFftSize(fftSize)) return;
    this.commit({ pickedFftSize: fftSize, cursor: null });
    this.bus
      .emit(WINDOW_EVENTS.powerSpectrumFftSizeChanged, { fftSize })
      .catch((error: unknown) => console.error("Unable to send the FFT size.", error));
  }

  /** Ignored while loading or without a curve. */
  setCursor(cursor: CursorReading | null): void {
    const { result } = this.state;
    if (cursor !== null && (this.computing || result === null || result.values.length === 0)) {
      return;
    }
    this.commit({ cursor });
  }

  /** The cursor goes at once; the notice only when the computation lasts. */
  private startComputing(): void {
    this.computing = true;
    if (this.state.cursor !== null) this.commit({ cursor: null });
    if (this.state.loading || this.noticeTimer !== null) return;
    this.noticeTimer = setTimeout(() => {
      this.noticeTimer = null;
      this.commit({ loading: true });
    }, LOADING_NOTICE_DELAY_MS);
  }

  private stopComputing(): void {
    this.computing = false;
    if (this.noticeTimer === null) return;
    clearTimeout(this.noticeTimer);
    this.noticeTimer = null;
  }

  private commit(patch: Partial<PowerSpectrumPageState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
