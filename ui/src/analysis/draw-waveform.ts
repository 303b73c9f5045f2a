// Strokes an oscillogram onto a 2D context: background, zero line, then the waveform's bars or
// connected points. Which pixels to draw comes from the oscillogram geometry.
import { computeWaveformGeometry, type WaveformInputs } from "./oscillogram";

/** The part of a 2D context the oscillogram uses. */
export interface WaveformContext {
  fillStyle: string | CanvasGradient | CanvasPattern;
  strokeStyle: string | CanvasGradient | CanvasPattern;
  lineWidth: number;
  lineCap: CanvasLineCap;
  fillRect(x: number, y: number, width: number, height: number): void;
  beginPath(): void;
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  stroke(): void;
}

export interface WaveformStyle {
  readonly backgroundColor: string;
  readonly zeroLineColor: string;
  readonly color: string;
  readonly showZeroLine: boolean;
  /** Line-width factor: 1 on screen, the export's scale otherwise. */
  readonly visualScale: number;
}

export function drawWaveform(
  context: WaveformContext,
  inputs: WaveformInputs,
  style: WaveformStyle,
): void {
  const { width, height } = inputs;
  context.fillStyle = style.backgroundColor;
  context.fillRect(0, 0, width, height);
  context.lineCap = "butt";
  if (style.showZeroLine) {
    context.strokeStyle = style.zeroLineColor;
    context.lineWidth = style.visualScale;
    context.beginPath();
    context.moveTo(0, height / 2);
    context.lineTo(width, height / 2);
    context.stroke();
  }
  const geometry = computeWaveformGeometry(inputs);
  const lineWidth = 1.5 * style.visualScale;
  context.strokeStyle = style.color;
  context.fillStyle = style.color;
  context.lineWidth = lineWidth;
  context.beginPath();
  if (geometry.mode === "bars") {
    const { bars } = geometry;
    for (let i = 0; i < bars.length; i += 3) {
      context.moveTo(bars[i], bars[i + 1]);
      context.lineTo(bars[i], bars[i + 2]);
    }
    context.stroke();
    return;
  }
  for (const run of geometry.runs) {
    context.moveTo(run[0], run[1]);
    for (let i = 0; i < run.length; i += 2) {
      context.lineTo(run[i], run[i + 1]);
      context.fillRect(run[i] - lineWidth / 2, run[i + 1] - lineWidth / 2, lineWidth, lineWidth);
    }
  }
  context.stroke();
}
