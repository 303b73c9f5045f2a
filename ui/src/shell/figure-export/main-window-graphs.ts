// The main window's graphs as the figure export reads them: the panel canvases inside the graph
// stage and the drawing that renders them again at any size. Made by the window's view, which
// owns both, and attached to the figure export while they exist.
import { visibleChannelEntries, type ChannelSwitches } from "../../analysis/graph-layout";
import type { ExportGraphRequest, GraphPicture } from "../../analysis/render-graph-for-export";
import { displayedGraphs } from "./displayed-graphs";
import type { DisplayedGraphSource } from "./figure-export";

export function mainWindowGraphSource(options: {
  readonly stage: ParentNode;
  readonly drawing: {
    renderGraphForExport(request: ExportGraphRequest): HTMLCanvasElement | null;
    graphPictureForExport(request: ExportGraphRequest): GraphPicture | null;
  };
  /** The document's channels; a document without samples has no graph, only its placeholder. */
  readonly channels: () => {
    readonly count: number;
    readonly hasSamples: boolean;
    readonly switches: ChannelSwitches;
  };
}): DisplayedGraphSource {
  return {
    displayedGraphs: () => {
      const { count, hasSamples, switches } = options.channels();
      if (!hasSamples) return [];
      const visible = visibleChannelEntries(Array.from({ length: count }), switches).map(
        ({ index }) => index,
      );
      return displayedGraphs(
        Array.from(options.stage.querySelectorAll<HTMLCanvasElement>("canvas.panel-canvas")),
        visible,
      );
    },
    renderGraphForExport: (request) => options.drawing.renderGraphForExport(request),
    graphPictureForExport: (request) => options.drawing.graphPictureForExport(request),
  };
}
