// The arithmetic of a figure: its natural size, the scale that fits it into the requested pixels,
// and where each panel's title band, graph area and time band sit in logical units. The width
// sets the scale and the graphs stretch vertically to fill the height. Drawing is not here.

/** Fixed bands and margins of every panel, in logical units before scaling. */
export const FIGURE_TITLE_BAND = 36;
export const FIGURE_TIME_BAND = 28;
export const FIGURE_LEFT_MARGIN = 82;
export const FIGURE_RIGHT_MARGIN = 10;

export interface PixelSize {
  readonly width: number;
  readonly height: number;
}

export interface FigurePanelBox {
  /** Top of the title band. */
  readonly top: number;
  /** Top of the graph area; the time band starts at `graphTop + graphHeight`. */
  readonly graphTop: number;
  readonly graphHeight: number;
}

export interface FigureLayout {
  /** Output size in pixels. */
  readonly width: number;
  readonly height: number;
  /** Pixels per logical unit. */
  readonly scale: number;
  readonly logicalWidth: number;
  readonly logicalHeight: number;
  readonly graphWidth: number;
  readonly panels: readonly FigurePanelBox[];
}

function hasArea(drawing: PixelSize): boolean {
  return drawing.width > 0 && drawing.height > 0;
}

/** The figure at one logical unit per pixel: the widest panel and every panel stacked. */
export function naturalFigureSize(drawings: readonly PixelSize[]): PixelSize {
  const panelBands = FIGURE_TITLE_BAND + FIGURE_TIME_BAND;
  return {
    width: Math.max(0, ...drawings.map((d) => FIGURE_LEFT_MARGIN + d.width + FIGURE_RIGHT_MARGIN)),
    height: drawings.reduce((sum, d) => sum + panelBands + d.height, 0),
  };
}

/**
 * Shares `total` units among panels in proportion to their natural heights: every panel but the
 * last is rounded, the last takes the remainder, and each gets at least 1.
 */
export function shareGraphHeights(naturalHeights: readonly number[], total: number): number[] {
  const sum = naturalHeights.reduce((a, b) => a + b, 0);
  let used = 0;
  return naturalHeights.map((height, index) => {
    if (index === naturalHeights.length - 1) return Math.max(1, total - used);
    const share = Math.max(1, Math.round((total * height) / sum));
    used += share;
    return share;
  });
}

/**
 * The layout of panels with these on-screen drawing sizes at `requested` pixels (the natural size
 * when absent); null when no drawing has an area. Panels without area are left out, so the
 * returned boxes follow the drawings that have one, in order.
 */
export function figureLayout(
  drawings: readonly PixelSize[],
  requested?: Partial<PixelSize>,
): FigureLayout | null {
  const kept = drawings.filter(hasArea);
  const n = kept.length;
  if (n === 0) return null;
  const natural = naturalFigureSize(kept);
  const width = Math.max(1, Math.round(requested?.width ?? natural.width));
  const height = Math.max(1, Math.round(requested?.height ?? natural.height));
  const bands = n * (FIGURE_TITLE_BAND + FIGURE_TIME_BAND);
  const scale = Math.max(
    Number.EPSILON,
    Math.min(width / Math.max(1, natural.width), height / Math.max(1, bands + n)),
  );
  const logicalWidth = width / scale;
  const logicalHeight = height / scale;
  const heights = shareGraphHeights(
    kept.map((d) => d.height),
    Math.max(n, logicalHeight - bands),
  );
  let top = 0;
  const panels = heights.map((graphHeight) => {
    const box = { top, graphTop: top + FIGURE_TITLE_BAND, graphHeight };
    top += FIGURE_TITLE_BAND + graphHeight + FIGURE_TIME_BAND;
    return box;
  });
  return {
    width,
    height,
    scale,
    logicalWidth,
    logicalHeight,
    graphWidth: Math.max(1, logicalWidth - FIGURE_LEFT_MARGIN - FIGURE_RIGHT_MARGIN),
    panels,
  };
}
