// Composes a figure on an OffscreenCanvas and encodes it with the canvas's own encoder, off the
// interface thread, so a 6000 × 2800 export does not freeze the window. Spectrograms are drawn
// here from their tiles with the interface's own drawing; oscillograms arrive already drawn.
import { drawSpectrogram } from "../analysis/draw-spectrogram";
import { composeFigure } from "../analysis/figure/compose-figure";
import { encodeFigureBytes } from "../analysis/figure/encode-figure";
import {
  unpackPicture,
  type FigureRequest,
  type FigureResponse,
  type PackedPicture,
} from "./figure-protocol";

function drawPicture(packed: PackedPicture): OffscreenCanvas {
  const picture = unpackPicture(packed);
  const canvas = new OffscreenCanvas(1, 1);
  drawSpectrogram(canvas, picture.tiles, picture.drawing);
  return canvas;
}

async function answer(request: FigureRequest): Promise<FigureResponse> {
  const { id, panels, width, height, showTitle, format, dpi } = request;
  const canvas = composeFigure<ImageBitmap | OffscreenCanvas, OffscreenCanvas>(
    panels.map((panel) => ({
      ...panel,
      render: () => (panel.picture === null ? null : drawPicture(panel.picture)),
    })),
    { width, height, showTitle },
    () => new OffscreenCanvas(1, 1),
  );
  for (const panel of panels) panel.drawing.close();
  if (canvas === null) return { id, error: "The figure has no graph to draw." };
  const encoded = await encodeFigureBytes(canvas, format, dpi);
  return encoded.ok
    ? { id, bytes: encoded.bytes as Uint8Array<ArrayBuffer> }
    : { id, error: encoded.error };
}

self.onmessage = async (event: MessageEvent<FigureRequest>) => {
  let response: FigureResponse;
  try {
    response = await answer(event.data);
  } catch (error) {
    response = {
      id: event.data.id,
      error: error instanceof Error ? error.message : String(error),
    };
  }
  const transfer = "bytes" in response ? [response.bytes.buffer] : [];
  (self as unknown as Worker).postMessage(response, transfer);
};
