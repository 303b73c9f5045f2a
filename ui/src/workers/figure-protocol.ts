// Messages between the interface and the figure worker: a request carries an id, the figure's
// panels with what their graphs are drawn from in transferred buffers (each spectrogram tile's
// frames packed into one: posting thousands of frames one by one holds the interface thread for
// long; an oscillogram's samples in view copied out of the channel, which a clone would copy
// whole), the figure's size, title flag, format and resolution; the answer the file's bytes or an
// error.
import type { FigurePanel } from "../analysis/figure/compose-figure";
import type { FigureFormat } from "../analysis/figure/encode-figure";
import { withViewSamplesOnly } from "../analysis/oscillogram";
import type {
  GraphPicture,
  SpectrogramPicture,
  WaveformPicture,
} from "../analysis/render-graph-for-export";
import type { SpectrogramTile } from "../analysis/spectrogram-types";

/** A tile with its frames' levels one after another in one buffer. */
export interface PackedTile {
  readonly startSample: number;
  readonly endSample: number;
  readonly hopSize: number;
  readonly fftSize: number;
  /** The first frame's first sample. */
  readonly frameStartSample: number;
  readonly frameCount: number;
  readonly levels: Float32Array<ArrayBuffer>;
}

export type PackedPicture =
  | {
      readonly kind: "spectrogram";
      readonly tiles: readonly PackedTile[];
      readonly drawing: SpectrogramPicture["drawing"];
    }
  | { readonly kind: "waveform"; readonly waveform: WaveformPicture };

function packTile(tile: SpectrogramTile): PackedTile {
  const { frames } = tile.spectrogram;
  const bins = frames[0]?.length ?? 0;
  const levels = new Float32Array(frames.length * bins);
  for (const [index, frame] of frames.entries()) levels.set(frame, index * bins);
  return {
    startSample: tile.startSample,
    endSample: tile.endSample,
    hopSize: tile.spectrogram.hopSize,
    fftSize: tile.spectrogram.fftSize,
    frameStartSample: tile.spectrogram.startSample,
    frameCount: frames.length,
    levels,
  };
}

function unpackTile(tile: PackedTile): SpectrogramTile {
  const bins = tile.frameCount > 0 ? tile.levels.length / tile.frameCount : 0;
  return {
    startSample: tile.startSample,
    endSample: tile.endSample,
    spectrogram: {
      hopSize: tile.hopSize,
      fftSize: tile.fftSize,
      startSample: tile.frameStartSample,
      frames: Array.from({ length: tile.frameCount }, (_, index) =>
        tile.levels.subarray(index * bins, (index + 1) * bins),
      ),
    },
  };
}

/**
 * The picture with its buffers of its own, and those buffers to transfer with it. `pause` is
 * awaited between tiles, so that the caller can let the page draw while a long lane is packed.
 */
export async function packPicture(
  picture: GraphPicture,
  pause: () => Promise<void> = () => Promise.resolve(),
): Promise<{ readonly picture: PackedPicture; readonly transfer: ArrayBuffer[] }> {
  if (picture.kind === "waveform") {
    const inputs = withViewSamplesOnly(picture.waveform.inputs);
    return {
      picture: { kind: "waveform", waveform: { ...picture.waveform, inputs } },
      transfer: [inputs.samples.buffer],
    };
  }
  const tiles: PackedTile[] = [];
  for (const tile of picture.spectrogram.tiles) {
    if (tiles.length > 0) await pause();
    tiles.push(packTile(tile));
  }
  return {
    picture: { kind: "spectrogram", tiles, drawing: picture.spectrogram.drawing },
    transfer: tiles.map((t) => t.levels.buffer),
  };
}

export function unpackPicture(picture: PackedPicture): GraphPicture {
  if (picture.kind === "waveform") return picture;
  return {
    kind: "spectrogram",
    spectrogram: { tiles: picture.tiles.map(unpackTile), drawing: picture.drawing },
  };
}

/**
 * A panel as the worker receives it: its graph drawn by the worker from its picture, or, without
 * one, the bitmap of its on-screen drawing.
 */
export type FigureWorkerPanel = Omit<FigurePanel<ImageBitmap>, "render" | "drawing"> &
  (
    | { readonly drawing: null; readonly picture: PackedPicture }
    | { readonly drawing: ImageBitmap; readonly picture: null }
  );

export interface FigureRequest {
  readonly id: number;
  readonly panels: readonly FigureWorkerPanel[];
  readonly width: number;
  readonly height: number;
  readonly showTitle: boolean;
  readonly format: FigureFormat;
  readonly dpi: number;
}

export type FigureResponse =
  | { readonly id: number; readonly bytes: Uint8Array<ArrayBuffer> }
  | { readonly id: number; readonly error: string };
