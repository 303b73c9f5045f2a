import { describe, expect, it } from "vitest";
import { amplitudeLegendColor } from "../spectrogram-axes";
import {
  composeFigure,
  type FigureCanvas,
  type FigureContext,
  type FigurePanel,
} from "./compose-figure";

/** A stand-in image: a name and a size. */
interface TestImage {
  readonly name: string;
  readonly width: number;
  readonly height: number;
}

interface Call {
  readonly op: string;
  readonly args: readonly unknown[];
  readonly font: string;
  readonly fillStyle: unknown;
  readonly strokeStyle: unknown;
  readonly textAlign: string;
  readonly globalAlpha: number;
}

/** Records every drawing call with the state it was made in; text is 6 units per character. */
class RecordingContext implements FigureContext<TestImage> {
  fillStyle: unknown = "#000000";
  strokeStyle: unknown = "#000000";
  lineWidth = 1;
  font = "10px sans-serif";
  textAlign: FigureContext<TestImage>["textAlign"] = "start";
  textBaseline: FigureContext<TestImage>["textBaseline"] = "alphabetic";
  globalAlpha = 1;
  imageSmoothingEnabled = true;
  readonly calls: Call[] = [];
  private readonly saved: { globalAlpha: number; strokeStyle: unknown }[] = [];

  private record(op: string, args: readonly unknown[]): void {
    const { font, fillStyle, strokeStyle, textAlign, globalAlpha } = this;
    this.calls.push({ op, args, font, fillStyle, strokeStyle, textAlign, globalAlpha });
  }
  scale(...args: number[]) {
    this.record("scale", args);
  }
  save() {
    this.saved.push({ globalAlpha: this.globalAlpha, strokeStyle: this.strokeStyle });
  }
  restore() {
    Object.assign(this, this.saved.pop());
  }
  fillRect(...args: number[]) {
    this.record("fillRect", args);
  }
  strokeRect(...args: number[]) {
    this.record("strokeRect", args);
  }
  beginPath() {
    this.record("beginPath", []);
  }
  moveTo(...args: number[]) {
    this.record("moveTo", args);
  }
  lineTo(...args: number[]) {
    this.record("lineTo", args);
  }
  roundRect(...args: number[]) {
    this.record("roundRect", args);
  }
  fill() {
    this.record("fill", []);
  }
  stroke() {
    this.record("stroke", []);
  }
  fillText(text: string, x: number, y: number) {
    this.record("fillText", [text, x, y]);
  }
  measureText(text: string) {
    return { width: 6 * text.length };
  }
  drawImage(image: TestImage, ...rest: number[]) {
    this.record("drawImage", [image.name, ...rest]);
  }

  texts(): { text: string; x: number; y: number; font: string; align: string; color: unknown }[] {
    return this.calls
      .filter((c) => c.op === "fillText")
      .map((c) => ({
        text: c.args[0] as string,
        x: c.args[1] as number,
        y: c.args[2] as number,
        font: c.font,
        align: c.textAlign,
        color: c.fillStyle,
      }));
  }
}

class RecordingCanvas implements FigureCanvas<TestImage> {
  width = 0;
  height = 0;
  readonly context = new RecordingContext();
  getContext() {
    return this.context;
  }
}

interface RenderCall {
  readonly width: number;
  readonly height: number;
  readonly scale: number;
}

function panel(
  overrides: Partial<FigurePanel<TestImage>> & { renders?: RenderCall[]; name: string },
): FigurePanel<TestImage> {
  const { renders, name, ...rest } = overrides;
  const drawingSize = rest.drawingSize ?? { width: 908, height: 400 };
  return {
    kind: "spectrogram",
    title: "SPECTROGRAM",
    drawing: { name: `${name}-screen`, ...drawingSize },
    drawingSize,
    render: (width, height, scale) => {
      renders?.push({ width, height, scale });
      return { name: `${name}-render`, width, height };
    },
    tags: ["FFT 512", "hann", "75 %", "0 kHz - 150 kHz"],
    legend: { threshold: -80, contrast: 10, palette: "viridis" },
    frequencyTicks: [
      { label: "100 kHz", positionPercent: 33 },
      { label: "50 kHz", positionPercent: 66 },
    ],
    grid: null,
    timeAxis: [
      { fraction: 0, label: "00:00.000" },
      { fraction: 0.5, label: "00:00.500" },
      { fraction: 1, label: "00:01.000" },
    ],
    ...rest,
  };
}

function compose(panels: FigurePanel<TestImage>[], options = {}) {
  const canvas = composeFigure(
    panels,
    { width: 3000, height: 1400, showTitle: true, ...options },
    () => new RecordingCanvas(),
  );
  if (canvas === null) throw new Error("no figure");
  return canvas;
}

describe("composeFigure", () => {
  it("draws one spectrogram at 3000 × 1400: scaled by width, graph re-rendered at its pixels", () => {
    const renders: RenderCall[] = [];
    const canvas = compose([panel({ name: "left", renders })]);
    const { calls } = canvas.context;
    expect([canvas.width, canvas.height]).toEqual([3000, 1400]);
    expect(canvas.context.imageSmoothingEnabled).toBe(false);
    expect(calls[0]).toMatchObject({ op: "scale", args: [3, 3] });
    expect(calls[1]).toMatchObject({
      op: "fillRect",
      args: [0, 0, 1000, 1400 / 3],
      fillStyle: "#ffffff",
    });
    const graphHeight = 1400 / 3 - 64;
    expect(renders).toEqual([{ width: 2724, height: Math.round(graphHeight * 3), scale: 3 }]);
    expect(calls.find((c) => c.op === "drawImage")?.args).toEqual([
      "left-render",
      82,
      36,
      908,
      graphHeight,
    ]);
    expect(calls.find((c) => c.op === "strokeRect" && c.args[0] === 82)).toMatchObject({
      args: [82, 36, 908, graphHeight],
      strokeStyle: "#2f363d",
    });
  });

  it("writes the title, the tags as pills from the right and the legend left of them", () => {
    const canvas = compose([panel({ name: "left" })]);
    const texts = canvas.context.texts();
    expect(texts[0]).toEqual({
      text: "SPECTROGRAM",
      x: 12,
      y: 23,
      font: "600 15px sans-serif",
      align: "left",
      color: "#344555",
    });
    // Logical width 1000, right edge 990; "0 kHz - 150 kHz" is 15 × 6 wide plus 12.
    const pills = canvas.context.calls.filter((c) => c.op === "roundRect").map((c) => c.args);
    expect(pills).toEqual([
      [990 - 102, 8, 102, 19, 9],
      [888 - 5 - 36, 8, 36, 19, 9],
      [847 - 5 - 36, 8, 36, 19, 9],
      [806 - 5 - 54, 8, 54, 19, 9],
    ]);
    const tagTexts = texts.filter((t) => t.font === "11px sans-serif" && t.y === 21);
    expect(tagTexts.map((t) => [t.text, t.x])).toEqual([
      ["0 kHz - 150 kHz", 894],
      ["75 %", 853],
      ["hann", 812],
      ["FFT 512", 753],
    ]);
    // The legend ends 25 before the leftmost pill's gap: R = 747 - 5 = 742, "dB" 12 wide.
    const barX = 742 - 25 - (205 + 12);
    const strips = canvas.context.calls.filter(
      (c) => c.op === "fillRect" && c.args[1] === 7 && c.args[2] === 1,
    );
    expect(strips).toHaveLength(200);
    expect(strips[0].args[0]).toBe(barX);
    const [r, g, b] = amplitudeLegendColor(1, -80, 10, "viridis");
    expect(strips[199]).toMatchObject({
      args: [barX + 199, 7, 1, 12],
      fillStyle: `rgb(${r}, ${g}, ${b})`,
    });
    const legendLabels = texts.filter((t) => t.font === "700 8px sans-serif");
    expect(legendLabels.map((t) => [t.text, t.x, t.y])).toEqual([
      ["dB", barX + 205, 17],
      ["-120", barX, 33],
      ["-90", barX + 50, 33],
      ["-60", barX + 100, 33],
      ["-30", barX + 150, 33],
      ["0", barX + 200, 33],
    ]);
  });

  it("leaves the title text out but keeps its band when titles are off", () => {
    const canvas = compose([panel({ name: "left" })], { showTitle: false });
    const texts = canvas.context.texts();
    expect(texts.some((t) => t.text === "SPECTROGRAM")).toBe(false);
    expect(texts.some((t) => t.text === "FFT 512")).toBe(true);
    expect(canvas.context.calls.find((c) => c.op === "drawImage")?.args[2]).toBe(36);
  });

  it("labels the axes: frequencies at their heights, ±1 on an oscillogram, times by alignment", () => {
    const canvas = compose(
      [
        panel({
          name: "wave",
          kind: "waveform",
          title: "OSCILLOGRAM",
          legend: null,
          drawingSize: { width: 908, height: 100 },
        }),
        panel({ name: "spec", drawingSize: { width: 908, height: 100 } }),
      ],
      { width: 1000, height: 328 },
    );
    // Scale 1; each graph is 100 high; the spectrogram's graph starts at 36 + 100 + 28 + 36.
    const texts = canvas.context.texts().filter((t) => t.font === "11px sans-serif" && t.x < 82);
    expect(texts.map((t) => [t.text, t.x, t.y])).toEqual([
      ["+1", 57, 49],
      ["0", 64, 90],
      ["-1", 59, 131],
      ["100 kHz", 10, 200 + 33 + 4],
      ["50 kHz", 10, 200 + 66 + 4],
    ]);
    const times = canvas.context.texts().filter((t) => t.font === "10px sans-serif");
    expect(times.slice(0, 3).map((t) => [t.text, t.x, t.y, t.align])).toEqual([
      ["00:00.000", 82, 154, "left"],
      ["00:00.500", 82 + 454, 154, "center"],
      ["00:01.000", 990, 154, "right"],
    ]);
  });

  it("draws the panels in the given order and each re-rendered graph in its own area", () => {
    const names = ["left-wave", "left-spec", "right-wave", "right-spec"];
    const canvas = compose(
      names.map((name) => panel({ name, drawingSize: { width: 908, height: 100 } })),
    );
    const images = canvas.context.calls.filter((c) => c.op === "drawImage").map((c) => c.args);
    expect(images.map((args) => args[0])).toEqual(names.map((n) => `${n}-render`));
    const tops = images.map((args) => args[2] as number);
    const height = images[0][4] as number;
    expect(tops).toEqual([36, 36 + height + 64, 36 + 2 * (height + 64), 36 + 3 * (height + 64)]);
  });

  it("uses the on-screen drawing when the graph cannot be drawn again", () => {
    const canvas = compose([panel({ name: "left", render: () => null })]);
    expect(canvas.context.calls.find((c) => c.op === "drawImage")?.args[0]).toBe("left-screen");
  });

  it("skips panels without area and gives no figure when none has one", () => {
    const empty = panel({ name: "empty", drawingSize: { width: 0, height: 0 } });
    expect(composeFigure([empty], { showTitle: true }, () => new RecordingCanvas())).toBeNull();
    const canvas = compose([empty, panel({ name: "left" })]);
    const images = canvas.context.calls.filter((c) => c.op === "drawImage");
    expect(images.map((c) => c.args[0])).toEqual(["left-render"]);
  });

  it.each([
    { opacity: 3, color: "#ff0000", alpha: 1, stroke: "#ff0000" },
    { opacity: -1, color: "", alpha: 0, stroke: "#8ea2b0" },
    { opacity: 0.25, color: "#123456", alpha: 0.25, stroke: "#123456" },
  ])("draws grid lines with opacity $opacity clamped and colour '$color'", (c) => {
    const canvas = compose(
      [
        panel({
          name: "left",
          grid: { vertical: [0, 50], horizontal: [25], color: c.color, opacity: c.opacity },
        }),
      ],
      { width: 1000, height: 464 },
    );
    const calls = canvas.context.calls;
    const afterGraph = calls.slice(calls.findIndex((call) => call.op === "drawImage"));
    expect(afterGraph.find((call) => call.op === "stroke")).toMatchObject({
      globalAlpha: c.alpha,
      strokeStyle: c.stroke,
    });
    const lines = calls.filter((call) => call.op === "moveTo" || call.op === "lineTo").slice(0, 6);
    // Graph area 908 × 400 at (82, 36).
    expect(lines.map((call) => call.args)).toEqual([
      [82, 36],
      [82, 436],
      [536, 36],
      [536, 436],
      [82, 136],
      [990, 136],
    ]);
    // The grid's opacity does not leak into what follows.
    expect(calls.at(-1)?.globalAlpha).toBe(1);
  });
});
