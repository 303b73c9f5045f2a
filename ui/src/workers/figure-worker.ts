// Composes a figure on an OffscreenCanvas and encodes it with the canvas's own encoder, off the
// interface thread, so a 6000 × 2800 export does not freeze the window. Spectrograms and
// oscillograms are drawn here from their tiles and samples with the interface's own drawing.
import { composeFigure } from "../analysis/figure/compose-figure";
import { drawGraphPicture } from "../analysis/render-graph-for-export";
import { encodeFigureBytes } from "../analysis/figure/encode-figure";
import {
  unpackPicture,
  type FigureRequest,
  type FigureResponse,
  type PackedPicture,
} from "./figure-protocol";

/** The graph drawn at the figure's pixel size, which its picture was asked for. */
function drawPicture(packed: PackedPicture): OffscreenCanvas {
  const canvas = new OffscreenCanvas(1, 1);
  if (!drawGraphPicture(canvas, unpackPicture(packed))) {
    throw new Error("The graph could not be drawn.");
  }
  return canvas;
}

async function answer(request: FigureRequest): Promise<FigureResponse> {
  const { id, panels, width, height, showTitle, format, dpi } = request;
  const canvas = composeFigure<ImageBitmap | OffscreenCanvas, OffscreenCanvas>(
    panels.map(({ drawing, picture, ...panel }) => ({
      ...panel,
      drawing: picture === null ? drawing : drawPicture(picture),
      render: () => null,
    })),
    { width, height, showTitle },
    () => new OffscreenCanvas(1, 1),
  );
  for (const { drawing } of panels) drawing?.close();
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
