// The power spectrum window's state: the last result (first from storage, then from updates),
// the loading flag and whether its notice is due yet, the FFT size picked in its selector and the
// cursor reading. It talks to the main window only through events; drawing belongs to the view.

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
 * How long a computation runs before the window hides its curve behind the loading notice. Most
 * finish sooner; a notice flashed for each of them would blink while a selection is dragged and
 * take the processor from the computation itself.
 */
export const LOADING_NOTICE_DELAY_MS = 150;

/** The page's timer, replaceable in tests. */
export interface NoticeTimer {
  start(callback: () => void, delayMs: number): () => void;
}

const windowTimer: NoticeTimer = {
  start: (callback, delayMs) => {
    const handle = setTimeout(callback, delayMs);
    return () => clearTimeout(handle);
  },
};

export interface PowerSpectrumPageState {
  readonly result: PowerSpectrumResult | null;
  readonly loading: boolean;
  /** Loading for longer than LOADING_NOTICE_DELAY_MS: the notice replaces the curve. */
  readonly noticeShown: boolean;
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
  private stopNoticeTimer: (() => void) | null = null;

  constructor(
    private readonly bus: EventBus,
    storage: KeyValueStorage,
    addressFftSize: number | null,
    private readonly timer: NoticeTimer = windowTimer,
  ) {
    const size = isFftSize(addressFftSize) ? addressFftSize : null;
    this.state = {
      result: readStoredResult(storage, size),
      loading: readPowerSpectrumLoading(storage),
      noticeShown: false,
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
    // A window opened while a computation runs waits for it like one that saw it start.
    if (this.state.loading) this.startNoticeTimer();
    const stops = [
      this.bus.listen(WINDOW_EVENTS.powerSpectrumUpdate, (payload) => {
        const result = readPowerSpectrumResult(payload);
        if (result !== null) this.loadingEnded({ result });
      }),
      this.bus.listen(WINDOW_EVENTS.powerSpectrumLoadingState, (payload) => {
        const loading =
          typeof payload === "object" && payload !== null && "loading" in payload
            ? payload.loading
            : null;
        if (loading === true) this.loadingStarted();
        else if (loading === false) this.loadingEnded({});
      }),
    ];
    return () => {
      stops.forEach((stop) => stop());
      this.clearNoticeTimer();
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
    const { loading, result } = this.state;
    if (cursor !== null && (loading || result === null || result.values.length === 0)) return;
    this.commit({ cursor });
  }

  private loadingStarted(): void {
    if (!this.state.loading) this.startNoticeTimer();
    this.commit({ loading: true, cursor: null });
  }

  private loadingEnded(patch: Partial<PowerSpectrumPageState>): void {
    this.clearNoticeTimer();
    this.commit({ ...patch, loading: false, noticeShown: false });
  }

  private startNoticeTimer(): void {
    this.clearNoticeTimer();
    this.stopNoticeTimer = this.timer.start(() => {
      this.stopNoticeTimer = null;
      if (this.state.loading) this.commit({ noticeShown: true });
    }, LOADING_NOTICE_DELAY_MS);
  }

  private clearNoticeTimer(): void {
    this.stopNoticeTimer?.();
    this.stopNoticeTimer = null;
  }

  private commit(patch: Partial<PowerSpectrumPageState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
