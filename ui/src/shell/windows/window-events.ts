// The events that pass between windows: their names, payload types, and the checks a receiver
// applies before trusting a payload (any window may send anything on the bus). Who sends and who
// handles each event is decided by the modules beside this one.

import type { AudioNode } from "../../document/document-commands";
import { isFftSize } from "../../settings/settings-types";

export const WINDOW_EVENTS = {
  audioDirectoryChanged: "audio-directory-changed",
  analysisTableDirectorySelected: "analysis-table-directory-selected",
  analysisTableWindowState: "analysis-table-window-state",
  analysisTableCloseRequested: "analysis-table-close-requested",
  analysisTableCloseResponse: "analysis-table-close-response",
  analysisTableOpenWav: "analysis-table-open-wav",
  languageChanged: "language-changed",
  themeChanged: "theme-changed",
  powerSpectrumFftSizeChanged: "power-spectrum-fft-size-changed",
  powerSpectrumLoadingState: "power-spectrum-loading-state",
  powerSpectrumUpdate: "power-spectrum-update",
  powerSpectrumWindowState: "power-spectrum-window-state",
} as const;

export interface WindowStatePayload {
  open: boolean;
}

export interface CloseRequestPayload {
  requestId: string;
}

export interface CloseResponsePayload {
  accepted: boolean;
  requestId: string;
}

/** Where a recording opened from the table stands among the table's displayed rows (1-based). */
export interface TableRowPlace {
  readonly position: number;
  readonly count: number;
}

export interface FftSizeChangedPayload {
  fftSize: number;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The node's own fields only; its children are not walked. */
export function isAudioNode(value: unknown): value is AudioNode {
  return (
    isRecord(value) &&
    typeof value.name === "string" &&
    typeof value.path === "string" &&
    (value.kind === "file" || value.kind === "directory") &&
    Array.isArray(value.children)
  );
}

/** The `open` flag of a window-state payload, or null when the payload is not one. */
export function readOpenFlag(payload: unknown): boolean | null {
  return isRecord(payload) && typeof payload.open === "boolean" ? payload.open : null;
}

/** The FFT size a power spectrum window chose, or null when it is not one of the offered sizes. */
export function readFftSizeChange(payload: unknown): number | null {
  return isRecord(payload) && isFftSize(payload.fftSize) ? payload.fftSize : null;
}

export function readCloseRequest(payload: unknown): string | null {
  return isRecord(payload) && typeof payload.requestId === "string" ? payload.requestId : null;
}

export function readCloseResponse(payload: unknown): CloseResponsePayload | null {
  return isRecord(payload) &&
    typeof payload.requestId === "string" &&
    typeof payload.accepted === "boolean"
    ? { accepted: payload.accepted, requestId: payload.requestId }
    : null;
}

/** The table row place an "analysis-table-open-wav" payload carries, or null without one. */
export function readTableRowPlace(payload: unknown): TableRowPlace | null {
  if (!isRecord(payload) || !isRecord(payload.tableRow)) return null;
  const { position, count } = payload.tableRow;
  return Number.isInteger(position) && Number.isInteger(count)
    ? { position: position as number, count: count as number }
    : null;
}
