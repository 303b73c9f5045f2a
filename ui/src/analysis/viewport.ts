// The view window shared by every graph of the main window (time span and frequency band, on
// the document's own scales) and the pure reducers that move and zoom it. Display conversion,
// navigation-bar geometry and graph layout live in their own modules.

export interface Viewport {
  /** First second shown. */
  readonly start: number;
  /** Seconds shown; 0 until a document sets it. */
  readonly duration: number;
  /** Band shown on spectrograms, in hertz; a maximum of 0 before the first document means Nyquist. */
  readonly frequencyMin: number;
  readonly frequencyMax: number;
}

export const ZOOM_IN_FACTOR = 0.5;
export const ZOOM_OUT_FACTOR = 2;
export const MINIMUM_VIEW_DURATION = 0.001;
export const MINIMUM_FREQUENCY_BAND = 1;

export type ShiftDirection = -1 | 1;

export type ViewportAction =
  | { readonly type: "reset"; readonly duration: number; readonly sampleRate: number }
  | { readonly type: "reset-sequence"; readonly duration: number; readonly sampleRate: number }
  | { readonly type: "fit-duration"; readonly totalDuration: number; readonly sampleRate: number }
  | { readonly type: "set-start"; readonly start: number }
  | { readonly type: "set-duration"; readonly duration: number }
  | { readonly type: "set-frequency-min"; readonly frequencyMin: number }
  | { readonly type: "set-frequency-max"; readonly frequencyMax: number }
  | { readonly type: "shift"; readonly direction: ShiftDirection; readonly totalDuration: number }
  | { readonly type: "show-sequence"; readonly totalDuration: number }
  | {
      readonly type: "zoom";
      readonly factor: number;
      readonly totalDuration: number;
      readonly anchor: number;
      readonly minimumDuration: number;
    };

type ActionOf<T extends ViewportAction["type"]> = Extract<ViewportAction, { type: T }>;

/** The view before any document, with the band the user saved (both 0 by default). */
export function createInitialViewport(frequencyMin = 0, frequencyMax = 0): Viewport {
  return { start: 0, duration: 0, frequencyMin, frequencyMax };
}

function nyquist(sampleRate: number): number {
  return sampleRate > 0 ? sampleRate / 2 : 0;
}

/** Keeps a view of `duration` seconds starting inside a document of `totalDuration` seconds. */
export function clampViewStart(start: number, duration: number, totalDuration: number): number {
  return Math.max(0, Math.min(Math.max(0, totalDuration - duration), start));
}

/**
 * A band at least 1 Hz wide inside [0, Nyquist]; a maximum of 0 stands for Nyquist. A minimum
 * above Nyquist becomes the top 1 Hz of the band.
 */
export function clampFrequencyBand(
  frequencyMin: number,
  frequencyMax: number,
  sampleRate: number,
): { frequencyMin: number; frequencyMax: number } {
  const q = nyquist(sampleRate);
  if (q === 0) return { frequencyMin: 0, frequencyMax: 0 };
  const width = Math.min(MINIMUM_FREQUENCY_BAND, q);
  const low = Math.max(0, Math.min(frequencyMin, q - width));
  const high = Math.max(low + width, Math.min(frequencyMax > 0 ? frequencyMax : q, q));
  return { frequencyMin: low, frequencyMax: high };
}

/** The whole band from 0 to Nyquist, starting at 0 with the given duration. */
export function resetViewport(_view: Viewport, action: ActionOf<"reset">): Viewport {
  return {
    start: 0,
    duration: action.duration,
    frequencyMin: 0,
    frequencyMax: nyquist(action.sampleRate),
  };
}

/** A newly opened document: start 0, the given duration, the band kept within its Nyquist. */
export function resetSequence(view: Viewport, action: ActionOf<"reset-sequence">): Viewport {
  return {
    start: 0,
    duration: action.duration,
    ...clampFrequencyBand(view.frequencyMin, view.frequencyMax, action.sampleRate),
  };
}

/** Replaced samples: keep the view unless it no longer fits the document or its band. */
export function fitDuration(view: Viewport, action: ActionOf<"fit-duration">): Viewport {
  const total = action.totalDuration;
  const duration = total > 0 ? Math.min(view.duration === 0 ? total : view.duration, total) : 0;
  const q = nyquist(action.sampleRate);
  const frequencyMax = view.frequencyMax > 0 ? Math.min(view.frequencyMax, q) : q;
  return {
    start: clampViewStart(view.start, duration, total),
    duration,
    frequencyMin: Math.min(view.frequencyMin, frequencyMax),
    frequencyMax,
  };
}

/** Moves by one whole view duration, staying inside the document. */
export function shiftView(view: Viewport, action: ActionOf<"shift">): Viewport {
  const start = view.start + action.direction * view.duration;
  return { ...view, start: clampViewStart(start, view.duration, action.totalDuration) };
}

/** The whole document, band kept. */
export function showSequence(view: Viewport, action: ActionOf<"show-sequence">): Viewport {
  return { ...view, start: 0, duration: action.totalDuration };
}

/**
 * Scales the duration by `factor` within [minimumDuration, total]. The anchor keeps its place
 * on screen when it is in view; otherwise the view zooms about its centre.
 */
export function zoomView(view: Viewport, action: ActionOf<"zoom">): Viewport {
  const total = action.totalDuration;
  if (!(total > 0)) return view;
  const s = view.start;
  const d0 = view.duration === 0 ? total : view.duration;
  const d1 = Math.max(action.minimumDuration, Math.min(total, d0 * action.factor));
  const pivot = s <= action.anchor && action.anchor <= s + d0 ? action.anchor : s + d0 / 2;
  const start = pivot - ((pivot - s) / d0) * d1;
  return { ...view, start: clampViewStart(start, d1, total), duration: d1 };
}

export function dispatchViewport(view: Viewport, action: ViewportAction): Viewport {
  switch (action.type) {
    case "reset":
      return resetViewport(view, action);
    case "reset-sequence":
      return resetSequence(view, action);
    case "fit-duration":
      return fitDuration(view, action);
    case "set-start":
      return { ...view, start: action.start };
    case "set-duration":
      return { ...view, duration: action.duration };
    case "set-frequency-min":
      return { ...view, frequencyMin: action.frequencyMin };
    case "set-frequency-max":
      return { ...view, frequencyMax: action.frequencyMax };
    case "shift":
      return shiftView(view, action);
    case "show-sequence":
      return showSequence(view, action);
    case "zoom":
      return zoomView(view, action);
  }
}

/** The zoom that the menu, keys and toolbar send: anchored at the playback position. */
export function zoomAction(
  factor: number,
  documentDuration: number,
  currentTime: number,
): ActionOf<"zoom"> {
  return {
    type: "zoom",
    factor,
    totalDuration: documentDuration,
    anchor: currentTime,
    minimumDuration: MINIMUM_VIEW_DURATION,
  };
}

/** The view start for "go to start" or "go to end". */
export function sequenceBoundaryStart(
  boundary: "start" | "end",
  documentDuration: number,
  viewDuration: number,
): number {
  return boundary === "start" ? 0 : Math.max(0, documentDuration - viewDuration);
}

/** The end of what is shown: the view's end, or the document's end when the view runs past it. */
export function visibleEnd(view: Viewport, documentDuration: number): number {
  return Math.min(documentDuration, view.start + view.duration);
}

/** True when some time or some of the band is hidden, so "Full view" would change something. */
export function canZoomOut(view: Viewport, documentDuration: number, sampleRate: number): boolean {
  return (
    view.duration < documentDuration || view.frequencyMin > 0 || view.frequencyMax < sampleRate / 2
  );
}

/** Which default duration applies: the oscillogram's when it is the only graph shown. */
export function graphDefaultDurationMs(
  graphs: { readonly showSpectrogram: boolean; readonly showWaveform: boolean },
  spectrogramDefaultDurationMs: number,
  oscillogramDefaultDurationMs: number,
): number {
  return graphs.showWaveform && !graphs.showSpectrogram
    ? oscillogramDefaultDurationMs
    : spectrogramDefaultDurationMs;
}

/** The view duration for a newly opened document; a default of 0 ms means the whole document. */
export function initialViewDuration(documentDuration: number, defaultDurationMs: number): number {
  if (!(documentDuration > 0) || !Number.isFinite(documentDuration)) return 0;
  if (!(defaultDurationMs > 0)) return documentDuration;
  return Math.min(documentDuration, defaultDurationMs / 1000);
}
