import { describe, expect, it } from "vitest";
import { drawWaveform, type WaveformContext } from "./draw-waveform";
import type { WaveformInputs } from "./oscillogram";

/** Records what is drawn, with the style in force at the time. */
class RecordingContext implements WaveformContext {
  fillStyle: string | CanvasGradient | CanvasPattern = "";
  strokeStyle: string | CanvasGradient | CanvasPattern = "";
  lineWidth = 1;
  lineCap: CanvasLineCap = "round";
  readonly log: string[] = [];
  private segments = 0;

  fillRect(x: number, y: number, width: number, height: number): void {
    this.log.push(`fill ${String(this.fillStyle)} ${x},${y} ${width}x${height}`);
  }
  beginPath(): void {
    this.segments = 0;
  }
  moveTo(): void {
    this.segments += 1;
  }
  lineTo(): void {}
  stroke(): void {
    this.log.push(
      `stroke ${String(this.strokeStyle)} w${this.lineWidth} ${this.lineCap} ${this.segments}`,
    );
  }
}

const inputs: WaveformInputs = {
  samples: Float32Array.of(0, 0.5, -0.5, 0.25),
  channelStartSample: 0,
  sampleRate: 4,
  viewStart: 0,
  viewDuration: 1,
  width: 2,
  height: 100,
  amplitudeScale: "fixed",
  connectSamples: false,
};

const style = {
  backgroundColor: "#111824",
  zeroLineColor: "#394a5b",
  color: "#69d5fb",
  showZeroLine: true,
  visualScale: 2,
};

describe("drawWaveform", () => {
  it("fills the background, then the zero line, then strokes all bars at once with flat ends", () => {
    const context = new RecordingContext();
    drawWaveform(context, inputs, style);
    expect(context.log).toEqual([
      "fill #111824 0,0 2x100",
      "stroke #394a5b w2 butt 1",
      "stroke #69d5fb w3 butt 2",
    ]);
  });

  it("draws a dot centred on every connected point, without a zero line when it is off", () => {
    const context = new RecordingContext();
    drawWaveform(
      context,
      { ...inputs, connectSamples: true, width: 4 },
      { ...style, showZeroLine: false },
    );
    expect(context.log).toEqual([
      "fill #111824 0,0 4x100",
      "fill #69d5fb -1.5,48.5 3x3",
      "fill #69d5fb -0.5,25.5 3x3",
      "fill #69d5fb 0.5,71.5 3x3",
      "fill #69d5fb 1.5,37 3x3",
      "stroke #69d5fb w3 butt 1",
    ]);
  });
});
