// Sizing graph canvases to their on-screen area at the device pixel ratio, the plain background
// of a spectrogram without an image, and the oscillogram lanes. Which canvases exist is the
// frame's business; what a spectrogram image holds is the image writer's.

import { drawWaveformLane, type ExportGraphSources } from "../render-graph-for-export";

/** The channel index a canvas carries in its `data-channel` attribute. */
export function canvasChannel(canvas: HTMLCanvasElement): number {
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

/** Draws each oscillogram canvas's lane; without a rate or a duration they keep what they show. */
export function drawOscillograms(
  canvases: readonly HTMLCanvasElement[],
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
    if (canvas.width !== pixelWidth) canvas.width = pixelWidth;
    if (canvas.height !== pixelHeight) canvas.height = pixelHeight;
    const context = canvas.getContext("2d");
    if (context === null) continue;
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    drawWaveformLane(context, sources, lane, { width, height, visualScale: 1 });
  }
}
