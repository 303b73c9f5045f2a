// Sizing graph canvases to their on-screen area at the device pixel ratio, the plain background
// of a spectrogram without an image, and the oscillogram lanes, drawn again only when what they
// show changes. Which canvases exist is the frame's business; a spectrogram image, the writer's.

import type { WaveformContext } from "../draw-waveform";
import { drawWaveformLane, type ExportGraphSources } from "../render-graph-for-export";

/** The part of a page's canvas the oscillogram drawing needs. */
export interface OscillogramCanvas {
  readonly clientWidth: number;
  readonly clientHeight: number;
  readonly dataset: DOMStringMap;
  width: number;
  height: number;
  getContext(contextId: "2d"): OscillogramContext | null;
}

export interface OscillogramContext extends WaveformContext {
  setTransform(a: number, b: number, c: number, d: number, e: number, f: number): void;
}

/** The channel index a canvas carries in its `data-channel` attribute. */
export function canvasChannel(canvas: { readonly dataset: DOMStringMap }): number {
  return Number(canvas.dataset.channel);
}

/** Sizes the canvas to its area at the device pixel ratio, without the image cap, and clears it. */
export function fillBackground(canvas: HTMLCanvasElement, color: string, ratio: number): void {
  const width = Math.max(1, Math.floor(canvas.clientWidth * ratio));
  const height = Math.max(1, Math.floor(canvas.clientHeight * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const context = canvas.getContext("2d");
  if (context === null) return;
  context.fillStyle = color;
  context.fillRect(0, 0, width, height);
}

/** Everything an oscillogram canvas's pixels are drawn from, samples by identity. */
function oscillogramInputs(
  sources: ExportGraphSources,
  lane: number,
  width: number,
  height: number,
  ratio: number,
): readonly unknown[] {
  return [
    sources.waveforms[lane],
    sources.channelStartSample,
    sources.sampleRate,
    sources.viewStart,
    sources.viewDuration,
    sources.amplitudeScale,
    sources.connectSamples,
    sources.showZeroLine,
    sources.theme,
    lane,
    width,
    height,
    ratio,
  ];
}

const drawnOscillograms = new WeakMap<object, readonly unknown[]>();

/**
 * Draws each oscillogram canvas's lane; without a rate or a duration they keep what they show.
 * A canvas already showing the same inputs is left alone: tiles arriving for the spectrogram
 * redraw the graphs many times over without changing the oscillogram.
 */
export function drawOscillograms(
  canvases: readonly OscillogramCanvas[],
  sources: ExportGraphSources,
  visibleChannels: readonly number[],
  ratio: number,
): void {
  if (sources.sampleRate === 0 || sources.viewDuration === 0) return;
  for (const canvas of canvases) {
    const lane = visibleChannels.indexOf(canvasChannel(canvas));
    const width = canvas.clientWidth;
    const height = canvas.clientHeight;
    if (lane < 0 || width === 0 || height === 0) continue;
    const pixelWidth = Math.round(width * ratio);
    const pixelHeight = Math.round(height * ratio);
    const inputs = oscillogramInputs(sources, lane, width, height, ratio);
    const drawn = drawnOscillograms.get(canvas);
    const unchanged =
      canvas.width === pixelWidth &&
      canvas.height === pixelHeight &&
      drawn !== undefined &&
      inputs.every((value, index) => value === drawn[index]);
    if (unchanged) continue;
    if (canvas.width !== pixelWidth) canvas.width = pixelWidth;
    if (canvas.height !== pixelHeight) canvas.height = pixelHeight;
    const context = canvas.getContext("2d");
    if (context === null) continue;
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    drawWaveformLane(context, sources, lane, { width, height, visualScale: 1 });
    drawnOscillograms.set(canvas, inputs);
  }
}
