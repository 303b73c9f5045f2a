// Which graphs the main window shows now, read from its panel canvases: their kind, channel
// position and displayed size, in figure order. Reading the page for the canvases is the caller's.
import type { DisplayedGraph, ExportImage } from "./figure-export";

/** What is read from a panel canvas; a page's canvas element is one. */
export interface PanelCanvas {
  readonly dataset: { readonly panel?: string; readonly channel?: string };
  readonly clientWidth: number;
  readonly clientHeight: number;
}

/**
 * The graphs of the visible channels in figure order: for each channel in panel position its
 * oscillogram, then its spectrogram. A canvas of a hidden channel or of another kind is left out.
 */
export function displayedGraphs<C extends PanelCanvas & ExportImage>(
  canvases: readonly C[],
  visibleChannels: readonly number[],
): DisplayedGraph[] {
  const graphs = canvases.flatMap((canvas): DisplayedGraph[] => {
    const kind =
      canvas.dataset.panel === "oscillogram"
        ? "waveform"
        : canvas.dataset.panel === "spectrogram"
          ? "spectrogram"
          : null;
    const lane = visibleChannels.indexOf(Number(canvas.dataset.channel));
    if (kind === null || lane < 0) return [];
    return [
      {
        kind,
        lane,
        drawing: canvas,
        size: { width: canvas.clientWidth, height: canvas.clientHeight },
      },
    ];
  });
  const rank = (graph: DisplayedGraph) => graph.lane * 2 + (graph.kind === "waveform" ? 0 : 1);
  return graphs.sort((a, b) => rank(a) - rank(b));
}
