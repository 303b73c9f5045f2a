// Encodes a composed figure's pixels as PNG off the interface thread, with the platform's zlib
// compression stream, so a 6000 × 2800 export does not freeze the window.

import { encodePng } from "../analysis/figure/png-encoder";
import type { FigurePngRequest, FigurePngResponse } from "./figure-png-protocol";

async function deflate(data: Uint8Array<ArrayBuffer>): Promise<Uint8Array> {
  const stream = new Blob([data]).stream().pipeThrough(new CompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

self.onmessage = async (event: MessageEvent<FigurePngRequest>) => {
  const { id, pixels, width, height, dpi } = event.data;
  let response: FigurePngResponse;
  try {
    const bytes = await encodePng(new Uint8ClampedArray(pixels), width, height, dpi, (data) =>
      deflate(data as Uint8Array<ArrayBuffer>),
    );
    response = { id, bytes: bytes as Uint8Array<ArrayBuffer> };
  } catch (error) {
    response = { id, error: error instanceof Error ? error.message : String(error) };
  }
  const transfer = "bytes" in response ? [response.bytes.buffer] : [];
  (self as unknown as Worker).postMessage(response, transfer);
};
