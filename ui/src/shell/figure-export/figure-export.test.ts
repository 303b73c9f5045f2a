import { afterEach, describe, expect, it, vi } from "vitest";
import { composeFigure } from "../../analysis/figure/compose-figure";
import { ONE_WHITE_PIXEL_PNG as PNG } from "../../analysis/figure/figure-test-support";
import { encodeFigureBytes, type FigureFormat } from "../../analysis/figure/encode-figure";
import type {
  ExportGraphRequest,
  GraphPicture,
  SpectrogramPicture,
} from "../../analysis/render-graph-for-export";
import { CommandError } from "../../platform/invoke";
import type { PrintResult } from "../../platform/windows";
import {
  FigureExport,
  PRINT_CLASS,
  type DisplayedGraph,
  type ExportCanvas,
  type ExportImage,
  type FigureExportOptions,
  type FigureJob,
} from "./figure-export";

/** A canvas test double: drawing calls do nothing, encoding answers one white pixel. */
function fakeCanvas(): ExportCanvas & {
  convertToBlob(options: { type: string }): Promise<Blob>;
} {
  const noop = () => undefined;
  const context = {
    fillStyle: "",
    strokeStyle: "",
    lineWidth: 1,
    font: "",
    textAlign: "left" as const,
    textBaseline: "alphabetic" as const,
    globalAlpha: 1,
    imageSmoothingEnabled: true,
    scale: noop,
    save: noop,
    restore: noop,
    fillRect: noop,
    strokeRect: noop,
    beginPath: noop,
    moveTo: noop,
    lineTo: noop,
    roundRect: noop,
    fill: noop,
    stroke: noop,
    fillText: noop,
    measureText: (text: string) => ({ width: text.length * 6 }),
    drawImage: noop,
  };
  return {
    width: 0,
    height: 0,
    getContext: () => context,
    convertToBlob: () => Promise.resolve(new Blob([PNG], { type: "image/png" })),
  };
}

const screenImage = { width: 800, height: 200 } as ExportImage;
const renderedImage = { width: 2724, height: 1000 } as ExportImage;

function graph(kind: DisplayedGraph["kind"], lane: number): DisplayedGraph {
  return { kind, lane, drawing: screenImage, size: { width: 908, height: 400 } };
}

/** A spectrogram drawing at the requested size; its other values play no part here. */
function pictureDrawing(size: { width: number; height: number }): SpectrogramPicture["drawing"] {
  return {
    displayWidth: size.width,
    displayHeight: size.height,
    devicePixelRatio: 1,
    pixelSize: { width: size.width, height: size.height },
    viewStart: 0,
    viewDuration: 1,
    sampleRate: 384000,
    frequencyMin: 0,
    frequencyMax: 192000,
    threshold: -80,
    contrast: 0,
    palette: "prism",
  };
}

/** A picture of the requested graph at the requested size. */
function picture(request: ExportGraphRequest): GraphPicture {
  if (request.kind === "spectrogram") {
    return { kind: "spectrogram", spectrogram: { tiles: [], drawing: pictureDrawing(request) } };
  }
  const { width, height, scale } = request;
  return {
    kind: "waveform",
    waveform: {
      inputs: {
        samples: new Float32Array(4),
        channelStartSample: 0,
        sampleRate: 4,
        viewStart: 0,
        viewDuration: 1,
        width,
        height,
        amplitudeScale: "fixed",
        connectSamples: false,
      },
      style: {
        backgroundColor: "#fff",
        zeroLineColor: "#000",
        color: "#00f",
        showZeroLine: false,
        visualScale: scale,
      },
    },
  };
}

function harness(save: (format: FigureFormat, bytes: Uint8Array) => Promise<unknown>) {
  const canvases: ExportCanvas[] = [];
  const rendered: unknown[] = [];
  const jobs: FigureJob<ExportImage>[] = [];
  const errors: string[] = [];
  const prints: { resolve: (result: PrintResult) => void; reject: (error: Error) => void }[] = [];
  const rootClasses = new Set<string>();
  const events: string[] = [];
  const options: FigureExportOptions<ExportCanvas> = {
    scene: () => ({
      settings: {
        fftSize: 512,
        windowKind: "hann",
        overlap: 75,
        threshold: -80,
        spectrogramContrast: 0,
        spectrogramPalette: "prism",
        showVerticalGrid: false,
        showHorizontalGrid: false,
        gridTimeStep: 1,
        gridFrequencyStep: 25000,
        gridColor: "#8ea2b0",
        gridOpacity: 0.25,
        soundFormatSampleRate: 384000,
        timeExpansionFactor: 1,
      },
      viewport: { start: 0, duration: 1, frequencyMin: 0, frequencyMax: 192000 },
      documentDuration: 2,
      sampleRate: 384000,
      titles: { waveform: "OSCILLOGRAM", spectrogram: "SPECTROGRAM" },
    }),
    createCanvas: () => {
      const canvas = fakeCanvas();
      canvases.push(canvas);
      return canvas;
    },
    // Composes as the figure worker does, on a canvas test double.
    composeAndEncode: (job) => {
      jobs.push(job);
      const panels = job.panels.map((panel) => ({ ...panel, render: () => null }));
      const canvas = composeFigure(panels, job, () => {
        const made = fakeCanvas();
        canvases.push(made);
        return made;
      });
      if (canvas === null) return Promise.resolve({ ok: false, error: "no figure" });
      return encodeFigureBytes(canvas, job.format, job.dpi);
    },
    prepareCompose: () => events.push("prepare-compose"),
    saveCanvasFile: save,
    showError: (key) => errors.push(key),
    closeMenu: () => events.push("close-menu"),
    windowSize: () => ({ width: 1280, height: 800 }),
    printing: {
      rootClasses: {
        add: (name: string) => rootClasses.add(name),
        remove: (name: string) => rootClasses.delete(name),
      },
      showSnapshots: () => {
        events.push("show snapshots");
        return Promise.resolve(() =>
          events.push(`hide snapshots with ${[...rootClasses].join(" ")}`),
        );
      },
      print: () => {
        events.push(`print with ${[...rootClasses].join(" ")}`);
        return new Promise<PrintResult>((resolve, reject) => prints.push({ resolve, reject }));
      },
    },
  };
  const exporter = new FigureExport(options);
  const graphs = [graph("spectrogram", 0)];
  // The drawing has pictures only while `held` is set.
  const pictures = { held: false, asked: [] as unknown[] };
  exporter.attachGraphs({
    displayedGraphs: () => graphs,
    renderGraphForExport: (request) => {
      rendered.push(request);
      return renderedImage;
    },
    graphPictureForExport: (request) => {
      pictures.asked.push(request);
      return pictures.held ? picture(request) : null;
    },
  });
  return {
    exporter,
    canvases,
    rendered,
    jobs,
    errors,
    prints,
    rootClasses,
    events,
    graphs,
    pictures,
  };
}

afterEach(() => vi.restoreAllMocks());

describe("FigureExport", () => {
  it("opens with the size reset to 3000 × 1400, keeping the resolution, and closes the menu", () => {
    const h = harness(() => Promise.resolve("/tmp/a.png"));
    h.exporter.openCanvasExportDialog();
    h.exporter.setResolution(600);
    expect(h.exporter.getSnapshot().settings).toMatchObject({
      canvasExportWidth: 6000,
      canvasExportHeight: 2800,
    });
    h.exporter.closeCanvasExportDialog();
    h.exporter.openCanvasExportDialog();
    expect(h.exporter.getSnapshot()).toMatchObject({
      dialogOpen: true,
      settings: { canvasExportDpi: 600, canvasExportWidth: 3000, canvasExportHeight: 1400 },
      previewLimits: { maxWidth: 600, maxHeight: 320 },
    });
    expect(h.events).toEqual(["close-menu", "prepare-compose", "close-menu", "prepare-compose"]);
  });

  it("composes at the export size and saves PNG bytes carrying the resolution, then closes", async () => {
    let saved: { format: FigureFormat; bytes: Uint8Array } | null = null;
    const h = harness((format, bytes) => {
      saved = { format, bytes };
      return Promise.resolve("/tmp/figure.png");
    });
    h.exporter.openCanvasExportDialog();
    await h.exporter.exportDisplayedCanvas();
    expect([h.canvases[0].width, h.canvases[0].height]).toEqual([3000, 1400]);
    // Without a picture nothing is drawn at the export size here: the on-screen drawing stands
    // in, laid out by its on-screen size.
    expect(h.rendered).toEqual([]);
    expect(h.jobs[0].panels.map((p) => [p.drawing, p.drawingSize, p.picture])).toEqual([
      [screenImage, { width: 908, height: 400 }, null],
    ]);
    const written = saved as { format: FigureFormat; bytes: Uint8Array } | null;
    if (written === null) throw new Error("nothing saved");
    expect(written.format).toBe("png");
    const phys = new DataView(written.bytes.buffer, 33);
    expect(String.fromCharCode(...written.bytes.subarray(37, 41))).toBe("pHYs");
    expect(phys.getUint32(8)).toBe(11811);
    expect(h.exporter.getSnapshot()).toMatchObject({ dialogOpen: false, saving: false });
  });

  it("leaves every graph to the composer as its picture at the graph's pixel size", async () => {
    const h = harness(() => Promise.resolve("/tmp/figure.png"));
    h.graphs.splice(0, 1, graph("waveform", 0), graph("spectrogram", 0));
    h.pictures.held = true;
    h.exporter.openCanvasExportDialog();
    await h.exporter.exportDisplayedCanvas();
    const [waveform, spectrogram] = h.jobs[0].panels;
    expect(h.rendered).toEqual([]);
    const request = { lane: 0, width: 2724, height: expect.any(Number), scale: 3 };
    expect(h.pictures.asked).toEqual([
      { kind: "waveform", ...request },
      { kind: "spectrogram", ...request },
    ]);
    // The on-screen drawings stay the fallback; the pictures have the asked sizes.
    const [forWaveform, forSpectrogram] = h.pictures.asked as ExportGraphRequest[];
    expect([waveform.drawing, spectrogram.drawing]).toEqual([screenImage, screenImage]);
    expect(waveform.picture).toEqual(picture(forWaveform));
    expect(spectrogram.picture).toEqual(picture(forSpectrogram));
  });

  it.each([
    {
      name: "a cancelled save dialog keeps the dialog open and reports nothing",
      failure: new CommandError("save_canvas_file", "dialog-cancelled"),
      errors: [],
      logged: false,
    },
    {
      name: "a failed save keeps the dialog open and shows the error",
      failure: new CommandError("save_canvas_file", "Permission denied"),
      errors: ["error.saveCanvas"],
      logged: true,
    },
  ])("$name", async ({ failure, errors, logged }) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const h = harness(() => Promise.reject(failure));
    h.exporter.openCanvasExportDialog();
    await h.exporter.exportDisplayedCanvas();
    expect(h.errors).toEqual(errors);
    expect(log.mock.calls).toEqual(logged ? [["Unable to save the canvas.", failure]] : []);
    expect(h.exporter.getSnapshot()).toMatchObject({ dialogOpen: true, saving: false });
  });

  it("does nothing without a displayed graph, and the preview is empty", async () => {
    const save = vi.fn(() => Promise.resolve(""));
    const h = harness(save);
    h.graphs.length = 0;
    h.exporter.openCanvasExportDialog();
    await h.exporter.exportDisplayedCanvas();
    expect(save).not.toHaveBeenCalled();
    expect(h.exporter.createDisplayedCanvasPreview(600, 280)).toBeNull();
    expect(h.exporter.getSnapshot().dialogOpen).toBe(true);
  });

  it("previews at the asked size with the title flag in force", () => {
    const h = harness(() => Promise.resolve(""));
    const preview = h.exporter.createDisplayedCanvasPreview(600, 280);
    expect([preview?.width, preview?.height]).toEqual([600, 280]);
  });

  it.each([
    { name: "printing is over", end: { printed: true }, logged: false },
    { name: "the dialog is cancelled", end: { printed: false }, logged: false },
    { name: "printing failed", end: { printed: false, error: "no printer" }, logged: true },
    { name: "the core refused", end: new Error("refused"), logged: true },
  ])("keeps the print layout on until $name", async ({ end, logged }) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const h = harness(() => Promise.resolve(""));
    h.exporter.printDisplayedCanvas();
    await vi.waitFor(() => expect(h.prints).toHaveLength(1));
    // The graphs' pictures are in place before the page is laid out for print.
    const started = ["close-menu", "show snapshots", `print with ${PRINT_CLASS}`];
    expect(h.events).toEqual(started);
    // However long the dialog and the printing take, the layout stays and a second request
    // starts no second print.
    h.exporter.printDisplayedCanvas();
    await Promise.resolve();
    expect(h.events).toEqual([...started, "close-menu"]);
    expect(h.rootClasses.has(PRINT_CLASS)).toBe(true);

    if (end instanceof Error) h.prints[0].reject(end);
    else h.prints[0].resolve(end);
    await vi.waitFor(() => expect(h.rootClasses.has(PRINT_CLASS)).toBe(false));
    // The pictures go with the print layout, whatever the outcome.
    expect(h.events).toEqual([...started, "close-menu", "hide snapshots with "]);
    expect(log.mock.calls.length > 0).toBe(logged);

    // Once over, the next request prints again.
    h.exporter.printDisplayedCanvas();
    await vi.waitFor(() => expect(h.prints).toHaveLength(2));
    expect(h.rootClasses.has(PRINT_CLASS)).toBe(true);
  });
});
