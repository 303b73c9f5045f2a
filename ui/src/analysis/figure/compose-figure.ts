// Draws the publication figure: for each displayed panel a title band with its tags and (for a
// spectrogram) the dB legend, the graph drawn again at the figure's pixel size with its grids,
// frame and vertical axis, then its time band, all on white. Works on any canvas-like object;
// which panels exist, their texts and encoding the result are the callers' business.
import {
  AMPLITUDE_LEGEND_TICKS,
  amplitudeLegendColor,
  amplitudeLegendTickPosition,
  axisLabelAlignment,
} from "../spectrogram-axes";
import {
  FIGURE_LEFT_MARGIN,
  FIGURE_RIGHT_MARGIN,
  FIGURE_TIME_BAND,
  FIGURE_TITLE_BAND,
  figureLayout,
  type FigureLayout,
  type PixelSize,
} from "./figure-layout";

export const FIGURE_COLORS = {
  text: "#2f363d",
  frame: "#2f363d",
  outline: "#4a535b",
  title: "#344555",
  background: "#ffffff",
  grid: "#8ea2b0",
} as const;

const TICK_HALF_LENGTH = 4;
const LEGEND_WIDTH = 200;
const LEGEND_HEIGHT = 12;

type TextAlign = "left" | "center" | "right" | "start" | "end";

/** The part of a 2D context the figure uses; a page canvas's context is one. */
export interface FigureContext<I> {
  fillStyle: unknown;
  strokeStyle: unknown;
  lineWidth: number;
  font: string;
  textAlign: TextAlign;
  textBaseline: "alphabetic" | "bottom" | "hanging" | "ideographic" | "middle" | "top";
  globalAlpha: number;
  imageSmoothingEnabled: boolean;
  scale(x: number, y: number): void;
  save(): void;
  restore(): void;
  fillRect(x: number, y: number, width: number, height: number): void;
  strokeRect(x: number, y: number, width: number, height: number): void;
  beginPath(): void;
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  roundRect(x: number, y: number, width: number, height: number, radius: number): void;
  fill(): void;
  stroke(): void;
  fillText(text: string, x: number, y: number): void;
  measureText(text: string): { readonly width: number };
  drawImage(image: I, x: number, y: number, width: number, height: number): void;
}

export interface FigureCanvas<I> {
  width: number;
  height: number;
  getContext(contextId: "2d"): FigureContext<I> | null;
}

export interface FigureGrid {
  /** Line positions in percent of the graph width and height. */
  readonly vertical: readonly number[];
  readonly horizontal: readonly number[];
  readonly color: string;
  readonly opacity: number;
}

export interface FigurePanel<I> {
  readonly kind: "waveform" | "spectrogram";
  readonly title: string;
  /** The on-screen drawing; its size is the panel's natural size. */
  readonly drawing: I;
  readonly drawingSize: PixelSize;
  /** The same graph drawn again at an exact pixel size, or null to use the on-screen drawing. */
  readonly render: (width: number, height: number, scale: number) => I | null;
  readonly tags: readonly string[];
  /** The dB legend's parameters, for a spectrogram. */
  readonly legend: {
    readonly threshold: number;
    readonly contrast: number;
    readonly palette: string;
  } | null;
  /** Frequency axis labels at percent of the height from the top, for a spectrogram. */
  readonly frequencyTicks: readonly { readonly label: string; readonly positionPercent: number }[];
  readonly grid: FigureGrid | null;
  readonly timeAxis: readonly { readonly fraction: number; readonly label: string }[];
}

export interface FigureOptions {
  /** Output pixels; the natural size when absent. */
  readonly width?: number;
  readonly height?: number;
  readonly showTitle: boolean;
}

/** The panels a figure shows: those whose on-screen drawing has an area. */
export function panelsWithArea<P extends { readonly drawingSize: PixelSize }>(
  panels: readonly P[],
): P[] {
  return panels.filter((p) => p.drawingSize.width > 0 && p.drawingSize.height > 0);
}

/** The pixel size the graph of the `index`-th kept panel is drawn at in the figure. */
export function graphPixelSize(layout: FigureLayout, index: number): PixelSize {
  return {
    width: Math.round(layout.graphWidth * layout.scale),
    height: Math.round(layout.panels[index].graphHeight * layout.scale),
  };
}

/** The layout of the panels with an area at the requested size, or null when there is none. */
export function figurePanelLayout(
  panels: readonly { readonly drawingSize: PixelSize }[],
  size: Partial<PixelSize>,
): FigureLayout | null {
  return figureLayout(
    panelsWithArea(panels).map((p) => p.drawingSize),
    { width: size.width, height: size.height },
  );
}

/** The whole figure, or null when no panel has a drawing with an area or the canvas no context. */
export function composeFigure<I, C extends FigureCanvas<I>>(
  panels: readonly FigurePanel<I>[],
  options: FigureOptions,
  createCanvas: () => C,
): C | null {
  const layout = figurePanelLayout(panels, options);
  if (layout === null) return null;
  const canvas = createCanvas();
  canvas.width = layout.width;
  canvas.height = layout.height;
  const context = canvas.getContext("2d");
  if (context === null) return null;
  context.imageSmoothingEnabled = false;
  context.scale(layout.scale, layout.scale);
  context.fillStyle = FIGURE_COLORS.background;
  context.fillRect(0, 0, layout.logicalWidth, layout.logicalHeight);
  context.lineWidth = 1;
  context.textBaseline = "alphabetic";
  for (const [index, panel] of panelsWithArea(panels).entries()) {
    drawPanel(context, layout, index, panel, options.showTitle);
  }
  return canvas;
}

function drawPanel<I>(
  context: FigureContext<I>,
  layout: FigureLayout,
  index: number,
  panel: FigurePanel<I>,
  showTitle: boolean,
): void {
  const box = layout.panels[index];
  const { graphWidth, logicalWidth } = layout;
  const p = box.graphHeight;
  drawTitleBand(context, box.top, logicalWidth, panel, showTitle);

  // The time band is whitened with the graph area, before the frame, so its fill cannot cover
  // the frame's lower edge.
  context.fillStyle = FIGURE_COLORS.background;
  context.fillRect(0, box.graphTop, logicalWidth, p + FIGURE_TIME_BAND);
  const pixels = graphPixelSize(layout, index);
  const image = panel.render(pixels.width, pixels.height, layout.scale) ?? panel.drawing;
  context.drawImage(image, FIGURE_LEFT_MARGIN, box.graphTop, graphWidth, p);

  if (panel.grid !== null) drawGrid(context, panel.grid, box.graphTop, graphWidth, p);
  context.strokeStyle = FIGURE_COLORS.frame;
  context.strokeRect(FIGURE_LEFT_MARGIN, box.graphTop, graphWidth, p);
  drawVerticalAxis(context, panel, box.graphTop, p);
  drawTimeBand(context, panel, box.graphTop + p, graphWidth);
}

function drawTitleBand<I>(
  context: FigureContext<I>,
  top: number,
  width: number,
  panel: FigurePanel<I>,
  showTitle: boolean,
): void {
  context.fillStyle = FIGURE_COLORS.background;
  context.fillRect(0, top, width, FIGURE_TITLE_BAND);
  context.textAlign = "left";
  if (showTitle) {
    context.font = "600 15px sans-serif";
    context.fillStyle = FIGURE_COLORS.title;
    context.fillText(panel.title, 12, top + 23);
  }
  context.font = "11px sans-serif";
  let right = width - FIGURE_RIGHT_MARGIN;
  for (const tag of [...panel.tags].reverse()) {
    const pillWidth = context.measureText(tag).width + 12;
    const x = right - pillWidth;
    const y = top + 8;
    context.beginPath();
    context.roundRect(x, y, pillWidth, 19, 9);
    context.fillStyle = FIGURE_COLORS.background;
    context.fill();
    context.strokeStyle = FIGURE_COLORS.outline;
    context.stroke();
    context.fillStyle = FIGURE_COLORS.text;
    context.fillText(tag, x + 6, y + 13);
    right = x - 5;
  }
  if (panel.legend !== null) drawLegend(context, panel.legend, top, right);
}

function drawLegend<I>(
  context: FigureContext<I>,
  legend: NonNullable<FigurePanel<I>["legend"]>,
  top: number,
  right: number,
): void {
  context.font = "700 8px sans-serif";
  const x = right - 25 - (LEGEND_WIDTH + 5 + context.measureText("dB").width);
  const y = top + 7;
  for (let i = 0; i < LEGEND_WIDTH; i += 1) {
    const [r, g, b] = amplitudeLegendColor(
      i / (LEGEND_WIDTH - 1),
      legend.threshold,
      legend.contrast,
      legend.palette,
    );
    context.fillStyle = `rgb(${r}, ${g}, ${b})`;
    context.fillRect(x + i, y, 1, LEGEND_HEIGHT);
  }
  context.strokeStyle = FIGURE_COLORS.outline;
  context.strokeRect(x, y, LEGEND_WIDTH, LEGEND_HEIGHT);
  context.fillStyle = FIGURE_COLORS.text;
  context.textAlign = "left";
  context.fillText("dB", x + LEGEND_WIDTH + 5, y + 10);
  context.textAlign = "center";
  for (const value of AMPLITUDE_LEGEND_TICKS) {
    const tickX = x + (LEGEND_WIDTH * amplitudeLegendTickPosition(value)) / 100;
    context.fillRect(tickX - 0.5, y + LEGEND_HEIGHT - 1, 1, 5);
    context.fillText(String(value), tickX, y + 26);
  }
  context.textAlign = "left";
}

function drawGrid<I>(
  context: FigureContext<I>,
  grid: FigureGrid,
  top: number,
  width: number,
  height: number,
): void {
  context.save();
  context.globalAlpha = Number.isFinite(grid.opacity) ? Math.min(1, Math.max(0, grid.opacity)) : 1;
  context.strokeStyle = grid.color === "" ? FIGURE_COLORS.grid : grid.color;
  context.lineWidth = 1;
  context.beginPath();
  for (const percent of grid.vertical) {
    const x = FIGURE_LEFT_MARGIN + (width * percent) / 100;
    context.moveTo(x, top);
    context.lineTo(x, top + height);
  }
  for (const percent of grid.horizontal) {
    const y = top + (height * percent) / 100;
    context.moveTo(FIGURE_LEFT_MARGIN, y);
    context.lineTo(FIGURE_LEFT_MARGIN + width, y);
  }
  context.stroke();
  context.restore();
}

function tick<I>(context: FigureContext<I>, y: number): void {
  context.beginPath();
  context.moveTo(FIGURE_LEFT_MARGIN - TICK_HALF_LENGTH, y);
  context.lineTo(FIGURE_LEFT_MARGIN + TICK_HALF_LENGTH, y);
  context.stroke();
}

function drawVerticalAxis<I>(
  context: FigureContext<I>,
  panel: FigurePanel<I>,
  top: number,
  height: number,
): void {
  context.font = "11px sans-serif";
  context.textAlign = "left";
  context.strokeStyle = FIGURE_COLORS.frame;
  context.fillStyle = FIGURE_COLORS.text;
  if (panel.kind === "waveform") {
    const middle = top + height / 2;
    const bottom = top + height;
    for (const y of [top, middle, bottom]) tick(context, y);
    context.fillText("+1", 57, top + 13);
    context.fillText("0", 64, middle + 4);
    context.fillText("-1", 59, bottom - 5);
    return;
  }
  for (const entry of panel.frequencyTicks) {
    const y = top + (height * entry.positionPercent) / 100;
    tick(context, y);
    context.fillText(entry.label, 10, y + 4);
  }
}

function drawTimeBand<I>(
  context: FigureContext<I>,
  panel: FigurePanel<I>,
  top: number,
  graphWidth: number,
): void {
  context.font = "10px sans-serif";
  context.strokeStyle = FIGURE_COLORS.frame;
  context.fillStyle = FIGURE_COLORS.text;
  for (const { fraction, label } of panel.timeAxis) {
    const x = FIGURE_LEFT_MARGIN + graphWidth * fraction;
    context.beginPath();
    context.moveTo(x, top - TICK_HALF_LENGTH);
    context.lineTo(x, top + TICK_HALF_LENGTH);
    context.stroke();
    context.textAlign = axisLabelAlignment(fraction);
    context.fillText(label, x, top + 18);
  }
  context.textAlign = "left";
}
