// The figure export's operations and dialog state: opening and closing the "Save canvas" dialog,
// its settings, the live preview, exporting the displayed graphs through the core's save dialog,
// and printing the window's graphs. Drawing the figure and encoding it live in analysis/figure;
// the dialog's view only reads this state and calls these methods.
import {
  composeFigure,
  figurePanelLayout,
  graphPixelSize,
  panelsWithArea,
  type FigureCanvas,
  type FigurePanel,
} from "../../analysis/figure/compose-figure";
import type { EncodeResult, FigureFormat } from "../../analysis/figure/encode-figure";
import {
  figurePanelDecor,
  type FigurePanelKind,
  type FigureSceneInputs,
} from "../../analysis/figure/figure-panels";
import type { ExportGraphRequest, GraphPicture } from "../../analysis/render-graph-for-export";
import { isDialogCancelled } from "../../platform/invoke";
import type { PrintResult } from "../../platform/windows";
import {
  INITIAL_CANVAS_EXPORT_SETTINGS,
  previewLimits,
  reopenedSettings,
  withResolution,
  type CanvasExportDpi,
  type CanvasExportSettings,
  type PreviewLimits,
} from "./canvas-export-settings";

/** The class that switches the page to its print layout while the graphs are printed. */
export const PRINT_CLASS = "print-canva";

/** A canvas the preview can be drawn on and shown; a page's canvas is one. */
export type ExportCanvas = FigureCanvas<ExportImage>;

/** What the figure draws from: an on-screen canvas or a re-rendered one. */
export type ExportImage = CanvasImageSource & { readonly width: number; readonly height: number };

/** One graph as it is on screen now. */
export interface DisplayedGraph {
  readonly kind: FigurePanelKind;
  /** The graph's channel position among the visible channels. */
  readonly lane: number;
  readonly drawing: ExportImage;
  /** Its displayed size in layout pixels. */
  readonly size: { readonly width: number; readonly height: number };
}

/** The main window's drawing, as the export reads it while the graphs are on screen. */
export interface DisplayedGraphSource {
  /** Every shown graph in screen order: per channel its oscillogram, then its spectrogram. */
  displayedGraphs(): DisplayedGraph[];
  renderGraphForExport(request: ExportGraphRequest): ExportImage | null;
  /** The same graph as what it is drawn from, so that another thread can draw it. */
  graphPictureForExport(request: ExportGraphRequest): GraphPicture | null;
}

export interface FigureExportState {
  readonly dialogOpen: boolean;
  readonly settings: CanvasExportSettings;
  readonly previewLimits: PreviewLimits;
  /** A figure is being composed, encoded or saved. */
  readonly saving: boolean;
}

/**
 * A figure panel whose graph at the figure's pixel size is left for the composer to draw from its
 * picture; without one the composer uses the on-screen `drawing`.
 */
export type FigureJobPanel<I> = Omit<FigurePanel<I>, "render"> & {
  readonly picture: GraphPicture | null;
};

/** A figure to compose and encode: its panels, its size, title flag, format and resolution. */
export interface FigureJob<I> {
  readonly panels: readonly FigureJobPanel<I>[];
  readonly width: number;
  readonly height: number;
  readonly showTitle: boolean;
  readonly format: FigureFormat;
  readonly dpi: number;
}

export interface FigureExportOptions<C extends ExportCanvas> {
  /** The view, settings and translated titles in force. */
  readonly scene: () => FigureSceneInputs;
  /** A canvas for the preview. */
  readonly createCanvas: () => C;
  /** The file's bytes for the figure, with the resolution written in. */
  readonly composeAndEncode: (job: FigureJob<ExportImage>) => Promise<EncodeResult>;
  /** Gets composing ready ahead of an export; called when the dialog opens. */
  readonly prepareCompose: () => void;
  /** Resolves where the file was written; rejects "dialog-cancelled" when the dialog was cancelled. */
  readonly saveCanvasFile: (format: FigureFormat, bytes: Uint8Array) => Promise<unknown>;
  readonly showError: (key: "error.saveCanvas") => void;
  readonly closeMenu: () => void;
  readonly windowSize: () => { readonly width: number; readonly height: number };
  readonly printing: {
    readonly rootClasses: Pick<DOMTokenList, "add" | "remove">;
    /** Shows the graphs as pictures of their pixels for print; resolves with the call undoing it. */
    showSnapshots(): Promise<() => void>;
    /** Opens the print dialog; settles once printing is over or the dialog was cancelled. */
    print(): Promise<PrintResult>;
  };
}

/** A displayed graph as a figure panel without its graph, and the ways to draw or picture it. */
interface SourcePanel {
  readonly panel: Omit<FigurePanel<ExportImage>, "render">;
  readonly render: FigurePanel<ExportImage>["render"];
  readonly picture: (width: number, height: number, scale: number) => GraphPicture | null;
}

export class FigureExport<C extends ExportCanvas = ExportCanvas> {
  private state: FigureExportState = {
    dialogOpen: false,
    settings: INITIAL_CANVAS_EXPORT_SETTINGS,
    previewLimits: previewLimits(0, 0),
    saving: false,
  };
  private readonly listeners = new Set<() => void>();
  private source: DisplayedGraphSource | null = null;
  private printing = false;

  constructor(private readonly options: FigureExportOptions<C>) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): FigureExportState => this.state;

  /** The main window's drawing registers itself while it exists; the returned call detaches it. */
  attachGraphs(source: DisplayedGraphSource): () => void {
    this.source = source;
    return () => {
      if (this.source === source) this.source = null;
    };
  }

  openCanvasExportDialog(): void {
    const { width, height } = this.options.windowSize();
    this.options.closeMenu();
    this.options.prepareCompose();
    this.set({
      dialogOpen: true,
      settings: reopenedSettings(this.state.settings),
      previewLimits: previewLimits(width, height),
    });
  }

  closeCanvasExportDialog(): void {
    this.set({ dialogOpen: false });
  }

  setFormat(format: FigureFormat): void {
    this.setSettings({ ...this.state.settings, canvasExportFormat: format });
  }

  setResolution(dpi: CanvasExportDpi): void {
    this.setSettings(withResolution(this.state.settings, dpi));
  }

  setSize(size: { width?: number; height?: number }): void {
    const { settings } = this.state;
    this.setSettings({
      ...settings,
      canvasExportWidth: Math.max(1, Math.round(size.width ?? settings.canvasExportWidth)),
      canvasExportHeight: Math.max(1, Math.round(size.height ?? settings.canvasExportHeight)),
    });
  }

  setShowTitle(showTitle: boolean): void {
    this.setSettings({ ...this.state.settings, canvasExportShowTitle: showTitle });
  }

  /** The figure composed at `width` × `height` pixels, or null without a displayed graph. */
  createDisplayedCanvasPreview(width: number, height: number): C | null {
    return composeFigure(
      this.panels().map(({ panel, render }) => ({ ...panel, render })),
      { width, height, showTitle: this.state.settings.canvasExportShowTitle },
      this.options.createCanvas,
    );
  }

  /**
   * Leaves every graph to the composer, which draws it at the export size from its picture (the
   * spectrogram's tiles, the oscillogram's samples), so that no graph is drawn at that size on
   * this thread; has the figure composed and encoded, and hands the bytes to the core's save
   * dialog; closes the dialog once saved. A cancelled dialog keeps it open silently.
   */
  async exportDisplayedCanvas(): Promise<void> {
    if (this.state.saving) return;
    const settings = this.state.settings;
    const size = { width: settings.canvasExportWidth, height: settings.canvasExportHeight };
    this.set({ saving: true });
    try {
      const panels = this.panels().filter(({ panel }) => panelsWithArea([panel]).length > 0);
      const layout = figurePanelLayout(
        panels.map(({ panel }) => panel),
        size,
      );
      if (layout === null) return;
      const drawn = panels.map(({ panel, picture }, index) => {
        const pixels = graphPixelSize(layout, index);
        return { ...panel, picture: picture(pixels.width, pixels.height, layout.scale) };
      });
      const encoded = await this.options.composeAndEncode({
        panels: drawn,
        ...size,
        showTitle: settings.canvasExportShowTitle,
        format: settings.canvasExportFormat,
        dpi: settings.canvasExportDpi,
      });
      if (!encoded.ok) throw new Error(encoded.error);
      await this.options.saveCanvasFile(settings.canvasExportFormat, encoded.bytes);
      this.set({ dialogOpen: false });
    } catch (error) {
      if (isDialogCancelled(error)) return;
      console.error("Unable to save the canvas.", error);
      this.options.showError("error.saveCanvas");
    } finally {
      this.set({ saving: false });
    }
  }

  /**
   * Prints the window's graphs with the print layout switched on until the print dialog is
   * cancelled or printing is over: the page is laid out for print while it is being printed, which
   * can outlast the dialog. A request while one is under way is ignored.
   */
  printDisplayedCanvas(): void {
    this.options.closeMenu();
    if (this.printing) return;
    this.printing = true;
    void this.printWithLayout().finally(() => (this.printing = false));
  }

  private async printWithLayout(): Promise<void> {
    const { printing } = this.options;
    const hideSnapshots = await printing.showSnapshots();
    printing.rootClasses.add(PRINT_CLASS);
    try {
      const outcome = await printing.print();
      if (outcome.error !== undefined) console.error("Unable to print the canvas.", outcome.error);
    } catch (error) {
      console.error("Unable to print the canvas.", error);
    } finally {
      printing.rootClasses.remove(PRINT_CLASS);
      hideSnapshots();
    }
  }

  private panels(): SourcePanel[] {
    const source = this.source;
    if (source === null) return [];
    const scene = this.options.scene();
    return source.displayedGraphs().map((graph) => ({
      panel: {
        ...figurePanelDecor(graph.kind, scene, graph.size),
        drawing: graph.drawing,
        drawingSize: graph.size,
      },
      render: (width, height, scale) =>
        source.renderGraphForExport({ kind: graph.kind, lane: graph.lane, width, height, scale }),
      picture: (width, height, scale) =>
        source.graphPictureForExport({ kind: graph.kind, lane: graph.lane, width, height, scale }),
    }));
  }

  private setSettings(settings: CanvasExportSettings): void {
    this.set({ settings });
  }

  private set(change: Partial<FigureExportState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }
}
