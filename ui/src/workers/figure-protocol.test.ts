import { describe, expect, it } from "vitest";
import type { SpectrogramPicture } from "../analysis/render-graph-for-export";
import type { SpectrogramTile } from "../analysis/spectrogram-types";
import { packPicture, unpackPicture } from "./figure-protocol";

/** A tile whose frames are views into one larger buffer, past its start, as the worker makes them. */
function tile(startSample: number, frameCount: number, bins: number): SpectrogramTile {
  const shared = Float32Array.from({ length: 3 + frameCount * bins }, (_, i) => startSample + i);
  return {
    startSample,
    endSample: startSample + 64,
    spectrogram: {
      hopSize: 16,
      fftSize: bins * 2,
      startSample: startSample - 8,
      frames: Array.from({ length: frameCount }, (_, f) =>
        shared.subarray(3 + f * bins, 3 + (f + 1) * bins),
      ),
    },
  };
}

const drawing: SpectrogramPicture["drawing"] = {
  displayWidth: 40,
  displayHeight: 20,
  devicePixelRatio: 1,
  pixelSize: { width: 40, height: 20 },
  viewStart: 0,
  viewDuration: 1,
  sampleRate: 128,
  frequencyMin: 0,
  frequencyMax: 64,
  threshold: -80,
  contrast: 0,
  palette: "prism",
};

describe("spectrogram pictures sent to the figure worker", () => {
  it.each([
    { name: "tiles of several frames", tiles: [tile(0, 3, 4), tile(64, 2, 4)] },
    { name: "a tile without frames", tiles: [tile(0, 0, 4)] },
    { name: "no tile", tiles: [] },
  ])("arrive with the same frames and drawing after a transfer: $name", ({ tiles }) => {
    const picture: SpectrogramPicture = { tiles, drawing };
    const before = tiles.map((t) => t.spectrogram.frames.map((frame) => Array.from(frame)));
    const packed = packPicture(picture);
    const received = unpackPicture(structuredClone(packed.picture, { transfer: packed.transfer }));

    expect(received.drawing).toEqual(drawing);
    expect(
      received.tiles.map((t) => ({
        ...t,
        spectrogram: { ...t.spectrogram, frames: t.spectrogram.frames.map((f) => Array.from(f)) },
      })),
    ).toEqual(
      tiles.map((t, index) => ({
        ...t,
        spectrogram: { ...t.spectrogram, frames: before[index] },
      })),
    );
    // The drawing's own tiles stay whole: only copies were handed over.
    expect(tiles.map((t) => t.spectrogram.frames.map((frame) => Array.from(frame)))).toEqual(
      before,
    );
  });
});
