// Messages between the interface and the figure PNG worker: a request carries an id, the RGBA
// pixels (transferred, not copied), their size and the resolution; the answer the PNG's bytes.

export interface FigurePngRequest {
  readonly id: number;
  readonly pixels: ArrayBuffer;
  readonly width: number;
  readonly height: number;
  readonly dpi: number;
}

export type FigurePngResponse =
  | { readonly id: number; readonly bytes: Uint8Array<ArrayBuffer> }
  | { readonly id: number; readonly error: string };
