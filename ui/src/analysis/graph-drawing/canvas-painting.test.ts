import { describe, expect, it } from "vitest";
import { WAVEFORM_THEMES } from "../graph-theme";
import type { ExportGraphSources } from "../render-graph-for-export";
import {
  drawOscillograms,
  type OscillogramCanvas,
  type OscillogramContext,
} from "./canvas-painting";

/** A canvas double that counts the drawings it receives (each starts with its background). */
class CountingCanvas implements OscillogramCanvas {
  readonly dataset: DOMStringMap = { channel: "0" };
  clientWidth = 50;
  clientHeight = 20;
  width = 300;
  height = 150;
  drawings = 0;

  getContext(): OscillogramContext {
    const count = () => {
      this.drawings += 1;
    };
    let backgroundDone = false;
    return {
      fillStyle: "",
      strokeStyle: "",
      lineWidth: 1,
      lineCap: "butt",
      setTransform: () => undefined,
      fillRect: () => {
        if (backgroundDone) return;
        backgroundDone = true;
        count();
      },
      beginPath: () => undefined,
      moveTo: () => undefined,
      lineTo: () => undefined,
      stroke: () => undefined,
    };
  }
}

const samples = Float32Array.from({ length: 1000 }, (_, i) => Math.sin(i / 10));
const sources: ExportGraphSources = {
  lanes: [],
  sampleRate: 1000,
  frequencyMin: 0,
  frequencyMax: 500,
  threshold: -100,
  contrast: 0,
  palette: "prism",
  waveforms: [samples],
  channelStartSample: 0,
  viewStart: 0,
  viewDuration: 1,
  amplitudeScale: "fixed",
  connectSamples: false,
  showZeroLine: true,
  theme: WAVEFORM_THEMES.light,
};

describe("drawOscillograms", () => {
  it.each([
    // what changes between two drawings, and whether the second one draws
    { change: "nothing", second: sources, alter: () => undefined, draws: false },
    {
      change: "the samples (a new array with the same values)",
      second: { ...sources, waveforms: [samples.slice()] },
      alter: () => undefined,
      draws: true,
    },
    {
      change: "the view",
      second: { ...sources, viewStart: 0.1 },
      alter: () => undefined,
      draws: true,
    },
    {
      change: "the theme",
      second: { ...sources, theme: WAVEFORM_THEMES.dark },
      alter: () => undefined,
      draws: true,
    },
    {
      change: "the amplitude scale",
      second: { ...sources, amplitudeScale: "auto" as const },
      alter: () => undefined,
      draws: true,
    },
    {
      change: "the canvas's size on screen",
      second: sources,
      alter: (canvas: CountingCanvas) => {
        canvas.clientWidth = 60;
      },
      draws: true,
    },
    {
      change: "the canvas's surface, cleared by a new size",
      second: sources,
      alter: (canvas: CountingCanvas) => {
        canvas.width = 10;
      },
      draws: true,
    },
  ])("after a change of $change, draws again: $draws", ({ second, alter, draws }) => {
    const canvas = new CountingCanvas();
    drawOscillograms([canvas], sources, [0], 1);
    alter(canvas);
    drawOscillograms([canvas], second, [0], 1);
    expect(canvas.drawings).toBe(draws ? 2 : 1);
  });
});
