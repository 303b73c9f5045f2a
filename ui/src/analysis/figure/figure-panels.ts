// What a figure panel says around its graph: title, parameter tags, dB legend, frequency ticks,
// grid lines and time labels, from the settings and view in force, with the same axis geometry
// as the main window. The drawings themselves come from the caller.
import { formatClock, formatFrequency } from "../../i18n/formatters";
import type { AppliedSettings } from "../../settings/settings-types";
import { drawnFrequencyBand } from "../graph-drawing/plan-sources";
import { createDisplayFormatters, frequencyInterpretationFactor } from "../interpretation";
import {
  OSCILLOGRAM_GRID_POSITIONS,
  axisFractions,
  frequencyTicks,
  horizontalGrid,
  horizontalGridPositions,
  verticalGridPositions,
} from "../spectrogram-axes";
import { visibleEnd, type Viewport } from "../viewport";
import type { FigurePanel } from "./compose-figure";
import type { PixelSize } from "./figure-layout";

export type FigurePanelKind = FigurePanel<unknown>["kind"];

export type FigurePanelDecor = Omit<FigurePanel<unknown>, "drawing" | "drawingSize" | "render">;

export interface FigureSceneInputs {
  readonly settings: Pick<
    AppliedSettings,
    | "fftSize"
    | "windowKind"
    | "overlap"
    | "threshold"
    | "spectrogramContrast"
    | "spectrogramPalette"
    | "showVerticalGrid"
    | "showHorizontalGrid"
    | "gridTimeStep"
    | "gridFrequencyStep"
    | "gridColor"
    | "gridOpacity"
    | "soundFormatSampleRate"
    | "timeExpansionFactor"
  >;
  readonly viewport: Viewport;
  readonly documentDuration: number;
  readonly sampleRate: number;
  /** The translated panel titles. */
  readonly titles: { readonly waveform: string; readonly spectrogram: string };
}

export function figurePanelDecor(
  kind: FigurePanelKind,
  inputs: FigureSceneInputs,
  drawingSize: PixelSize,
): FigurePanelDecor {
  const { settings, viewport } = inputs;
  const factor = frequencyInterpretationFactor(
    settings.soundFormatSampleRate,
    inputs.sampleRate,
    settings.timeExpansionFactor,
  );
  const display = createDisplayFormatters(factor, formatClock, formatFrequency);
  const drawn = drawnFrequencyBand(viewport, inputs.sampleRate);
  const settingTags = [`FFT ${settings.fftSize}`, settings.windowKind, `${settings.overlap} %`];
  const timeAxis = axisFractions(drawingSize.width).map((fraction) => ({
    fraction,
    label: display.displayTime(viewport.start + viewport.duration * fraction),
  }));
  const vertical = settings.showVerticalGrid
    ? verticalGridPositions(settings.gridTimeStep, viewport.duration)
    : [];
  const gridOf = (horizontal: readonly number[]) =>
    horizontal.length === 0 && vertical.length === 0
      ? null
      : { vertical, horizontal, color: settings.gridColor, opacity: settings.gridOpacity };

  if (kind === "waveform") {
    const end = visibleEnd(viewport, inputs.documentDuration);
    return {
      kind,
      title: inputs.titles.waveform,
      tags: [
        ...settingTags,
        `${display.displayTime(viewport.start)} - ${display.displayTime(end)}`,
      ],
      legend: null,
      frequencyTicks: [],
      // The oscillogram's lines stay at quarters of the amplitude, as on screen.
      grid: gridOf(settings.showHorizontalGrid ? OSCILLOGRAM_GRID_POSITIONS : []),
      timeAxis,
    };
  }
  const ticks = frequencyTicks(drawn.frequencyMin, drawn.frequencyMax, factor, drawingSize.height);
  return {
    kind,
    title: inputs.titles.spectrogram,
    tags: [
      ...settingTags,
      `${display.displayFrequency(viewport.frequencyMin)} - ${display.displayFrequency(viewport.frequencyMax)}`,
    ],
    legend: {
      threshold: settings.threshold,
      contrast: settings.spectrogramContrast,
      palette: settings.spectrogramPalette,
    },
    frequencyTicks: ticks.map((tick) => ({
      label: formatFrequency(tick.frequency),
      positionPercent: tick.positionPercent,
    })),
    grid: gridOf(
      settings.showHorizontalGrid
        ? horizontalGridPositions(
            horizontalGrid(
              drawn.frequencyMin,
              drawn.frequencyMax,
              factor,
              settings.gridFrequencyStep,
            ),
          )
        : [],
    ),
    timeAxis,
  };
}
