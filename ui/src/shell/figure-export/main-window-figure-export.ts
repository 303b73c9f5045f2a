// Makes the main window's figure export with the page's facilities: canvases, the figure worker,
// the core's "save_canvas_file" command, the core's print operation with the graphs' pictures
// shown for it, and the view, settings and language the figure is drawn with. The operations
// themselves are FigureExport's.
import type { FigureFormat } from "../../analysis/figure/encode-figure";
import { translate } from "../../i18n/translate";
import { invokeCommand } from "../../platform/invoke";
import { printPage } from "../../platform/windows";
import type { MainWindowFrame } from "../frame/main-window-frame";
import type { SettingsStore } from "../settings/settings-store";
import { FigureExport } from "./figure-export";
import { composeFigureInWorker, prepareFigureWorker } from "./figure-worker-client";
import { showPrintSnapshots } from "./print-snapshots";

/** User Timing mark set when an export's bytes are handed to the core, for the benchmark. */
export const FIGURE_BYTES_READY_MARK = "veloran:figure-bytes-ready";

export function createMainWindowFigureExport(options: {
  readonly frame: Pick<MainWindowFrame, "getSnapshot" | "document" | "showError">;
  readonly settings: Pick<SettingsStore, "getSnapshot">;
  readonly closeMenu: () => void;
}): FigureExport<HTMLCanvasElement> {
  const { frame, settings } = options;
  return new FigureExport({
    scene: () => {
      const applied = settings.getSnapshot().applied;
      const document = frame.document.store.getSnapshot();
      return {
        settings: applied,
        viewport: frame.getSnapshot().viewport,
        documentDuration: document.duration,
        sampleRate: document.sampleRate,
        titles: {
          waveform: translate(applied.language, "workspace.oscillogramTitle"),
          spectrogram: translate(applied.language, "workspace.spectrogramTitle"),
        },
      };
    },
    createCanvas: () => window.document.createElement("canvas"),
    composeAndEncode: composeFigureInWorker,
    prepareCompose: prepareFigureWorker,
    // The bytes go as a typed array so that the bridge sends them raw rather than as numbers.
    saveCanvasFile: (format: FigureFormat, bytes: Uint8Array) => {
      performance.mark(FIGURE_BYTES_READY_MARK);
      return invokeCommand<string>("save_canvas_file", { format, bytes });
    },
    showError: (key) => frame.showError(key),
    closeMenu: options.closeMenu,
    windowSize: () => ({ width: window.innerWidth, height: window.innerHeight }),
    printing: {
      rootClasses: window.document.documentElement.classList,
      showSnapshots: () =>
        showPrintSnapshots(
          Array.from(window.document.querySelectorAll<HTMLCanvasElement>("canvas.panel-canvas")),
        ),
      print: printPage,
    },
  });
}
