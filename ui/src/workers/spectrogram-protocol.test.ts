import { MessageChannel, type MessagePort } from "node:worker_threads";
import { describe, expect, it } from "vitest";
import {
  answerSpectrogramRequest,
  type SpectrogramRequest,
  type SpectrogramResponse,
} from "./spectrogram-protocol";

function makeRequest(id: number, length: number): SpectrogramRequest {
  return {
    id,
    samples: new Float32Array(length).map((_, i) => Math.sin(i / 3)),
    segmentStartSample: 96000,
    startSample: 96512,
    endSample: 98000,
    fftSize: 512,
    overlap: 50,
    windowKind: "blackman",
  };
}

function receive(port: MessagePort): Promise<SpectrogramResponse> {
  return new Promise((resolve) => port.once("message", resolve));
}

describe("answerSpectrogramRequest", () => {
  it("answers with the request's id and the frames of its tile", () => {
    const { response } = answerSpectrogramRequest(makeRequest(41, 3000));
    expect(response.id).toBe(41);
    expect(response.spectrogram).toMatchObject({ hopSize: 256, fftSize: 512, startSample: 96000 });
    expect(response.spectrogram.frames).toHaveLength(8); // starts 0 … 1792 while start + 512 ≤ 2512
  });

  it("hands every frame's memory to the receiving side", async () => {
    const { port1, port2 } = new MessageChannel();
    try {
      const { response, transfer } = answerSpectrogramRequest(makeRequest(7, 3000));
      const sentFrames = response.spectrogram.frames.map((frame) => Float32Array.from(frame));
      const arrived = receive(port2);

      port1.postMessage(response, transfer);
      const received = await arrived;

      expect(response.spectrogram.frames.every((frame) => frame.buffer.byteLength === 0)).toBe(
        true,
      );
      expect(received.id).toBe(7);
      expect(received.spectrogram.frames).toEqual(sentFrames);
    } finally {
      port1.close();
      port2.close();
    }
  });

  it("posts an answer without frames for a segment shorter than N", async () => {
    const { port1, port2 } = new MessageChannel();
    try {
      const { response, transfer } = answerSpectrogramRequest(makeRequest(8, 100));
      const arrived = receive(port2);
      port1.postMessage(response, transfer);
      expect((await arrived).spectrogram).toEqual({
        frames: [],
        hopSize: 256,
        fftSize: 512,
        startSample: 96000,
      });
    } finally {
      port1.close();
      port2.close();
    }
  });
});
