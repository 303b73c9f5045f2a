// The audio worklet processor of the render-ahead output: it runs on the audio thread, plays the
// blocks the page posts through its port and reports every few quanta how far it has played, so
// the page's drawing and garbage collection never reach the sound. The module runs in the
// worklet's own scope, so it declares the little of that scope it uses.

import {
  REPORT_QUANTA,
  RENDER_AHEAD_PROCESSOR,
  RenderAheadQueue,
  type PlayReport,
  type RenderAheadMessage,
} from "./render-ahead-queue";

declare const sampleRate: number;
declare const currentTime: number;
declare class AudioWorkletProcessor {
  readonly port: MessagePort;
}
declare function registerProcessor(
  name: string,
  processor: new () => AudioWorkletProcessor & {
    process(inputs: Float32Array[][], outputs: Float32Array[][]): boolean;
  },
): void;

class RenderAheadProcessor extends AudioWorkletProcessor {
  private readonly queue = new RenderAheadQueue();
  private quanta = 0;

  constructor() {
    super();
    this.port.onmessage = (event: MessageEvent<RenderAheadMessage>) =>
      this.queue.receive(event.data);
  }

  process(_inputs: Float32Array[][], outputs: Float32Array[][]): boolean {
    const channels = outputs[0] ?? [];
    this.queue.fill(channels);
    this.quanta++;
    if (this.quanta % REPORT_QUANTA === 0) {
      const frames = channels[0]?.length ?? 0;
      const report: PlayReport = this.queue.report(currentTime + frames / sampleRate);
      this.port.postMessage(report);
    }
    return true;
  }
}

registerProcessor(RENDER_AHEAD_PROCESSOR, RenderAheadProcessor);
