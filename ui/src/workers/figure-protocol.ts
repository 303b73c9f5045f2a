// Messages between the interface and the figure worker: a request carries an id, the figure's
// panels with their graphs already drawn at the export's pixel size (as transferred bitmaps), the
// figure's size, title flag, format and resolution; the answer the file's bytes or an error.
import type { FigurePanel } from "../analysis/figure/compose-figure";
import type { FigureFormat } from "../analysis/figure/encode-figure";

/** A panel as the worker receives it: its graph drawn once, nothing to render again. */
export type FigureWorkerPanel = Omit<FigurePanel<ImageBitmap>, "render">;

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
