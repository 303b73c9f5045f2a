// The figure export's settings for the session and their rules: the resolution choices, the
// size that follows a resolution change, the reset on opening and the preview's size. Plain
// values; nothing is stored beyond the window's life, and composing is not done here.
import type { FigureFormat } from "../../analysis/figure/encode-figure";

export const CANVAS_EXPORT_DPIS = [72, 96, 150, 300, 600] as const;
export type CanvasExportDpi = (typeof CANVAS_EXPORT_DPIS)[number];
export const CANVAS_EXPORT_FORMATS: readonly FigureFormat[] = ["png", "jpg", "svg"];

export const DEFAULT_EXPORT_WIDTH = 3000;
export const DEFAULT_EXPORT_HEIGHT = 1400;

export interface CanvasExportSettings {
  readonly canvasExportFormat: FigureFormat;
  readonly canvasExportDpi: CanvasExportDpi;
  readonly canvasExportWidth: number;
  readonly canvasExportHeight: number;
  readonly canvasExportShowTitle: boolean;
}

export const INITIAL_CANVAS_EXPORT_SETTINGS: CanvasExportSettings = {
  canvasExportFormat: "png",
  canvasExportDpi: 300,
  canvasExportWidth: DEFAULT_EXPORT_WIDTH,
  canvasExportHeight: DEFAULT_EXPORT_HEIGHT,
  canvasExportShowTitle: true,
};

export function isCanvasExportDpi(value: number): value is CanvasExportDpi {
  return (CANVAS_EXPORT_DPIS as readonly number[]).includes(value);
}

/** Opening the dialog puts the size back to 3000 × 1400; format, resolution and title stay. */
export function reopenedSettings(settings: CanvasExportSettings): CanvasExportSettings {
  return {
    ...settings,
    canvasExportWidth: DEFAULT_EXPORT_WIDTH,
    canvasExportHeight: DEFAULT_EXPORT_HEIGHT,
  };
}

/** A new resolution scales the size by new ÷ old, so the printed size stays the same. */
export function withResolution(
  settings: CanvasExportSettings,
  dpi: CanvasExportDpi,
): CanvasExportSettings {
  const factor = dpi / Math.max(1, settings.canvasExportDpi);
  const scaled = (pixels: number) => Math.max(1, Math.round(pixels * factor));
  return {
    ...settings,
    canvasExportDpi: dpi,
    canvasExportWidth: scaled(settings.canvasExportWidth),
    canvasExportHeight: scaled(settings.canvasExportHeight),
  };
}

/** A typed size: whole pixels, at least 1; a text that is no number keeps the current size. */
export function sizeFromField(text: string, current: number): number {
  const value = Number(text);
  if (text.trim() === "" || !Number.isFinite(value)) return current;
  return Math.max(1, Math.round(value));
}

export interface PreviewLimits {
  readonly maxWidth: number;
  readonly maxHeight: number;
}

/** The preview's bounds, taken from the window's size when the dialog opens. */
export function previewLimits(windowWidth: number, windowHeight: number): PreviewLimits {
  return {
    maxWidth: Math.max(180, Math.min(600, windowWidth - 80)),
    maxHeight: Math.max(100, Math.min(320, windowHeight - 420)),
  };
}

/** The export's proportions within the limits, never below 180 × 100. */
export function previewSize(
  width: number,
  height: number,
  limits: PreviewLimits,
): { width: number; height: number } {
  const ratio = Math.min(
    limits.maxWidth / Math.max(1, width),
    limits.maxHeight / Math.max(1, height),
  );
  return {
    width: Math.max(180, Math.round(width * ratio)),
    height: Math.max(100, Math.round(height * ratio)),
  };
}
