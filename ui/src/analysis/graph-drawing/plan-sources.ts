// What a spectrogram plan and a drawing are made from: the plan inputs gathered from the document,
// the view window and the settings, the frequency band drawn, and whether there is an image at
// all. Pure functions; planning and painting are done elsewhere.

import type { AppliedSettings } from "../../settings/settings-types";
import { visibleChannelEntries, type GraphSwitches } from "../graph-layout";
import type { SpectrogramPlanInputs } from "../spectrogram-planner";
import type { SampleRangeReader } from "../spectrogram-types";
import type { Viewport } from "../viewport";

/** The fields of the audio document that the graphs are drawn from. */
export interface DrawnDocument {
  readonly activeFile: { readonly path: string } | null;
  readonly channels: readonly Float32Array[];
  readonly audioWindowStartSample: number;
  readonly audioVersion: number;
  readonly isDirty: boolean;
  readonly sampleRate: number;
  readonly timeline: { readonly id: string; readonly length: number } | null;
  readonly wavMetadata: { readonly sampleCount?: number } | null;
}

/** What a plan is built from, gathered from the document, the frame and the settings. */
export interface PlanSources {
  readonly document: DrawnDocument;
  readonly viewport: Viewport;
  readonly graphs: GraphSwitches;
  readonly settings: AppliedSettings;
  readonly readRange: SampleRangeReader | null;
  readonly panelWidth: number | null;
}

export function spectrogramPlanInputs(sources: PlanSources): SpectrogramPlanInputs {
  const { document, viewport, settings } = sources;
  return {
    activeFilePath: document.activeFile?.path ?? null,
    channels: document.channels,
    audioWindowStartSample: document.audioWindowStartSample,
    audioVersion: document.audioVersion,
    dirty: document.isDirty,
    sampleRate: document.sampleRate,
    timelineId: document.timeline?.id ?? null,
    timelineLength: document.timeline?.length ?? null,
    metadataSampleCount: document.wavMetadata?.sampleCount ?? null,
    // Without a timeline nothing lies outside the samples held in memory.
    readRange: document.timeline === null ? null : sources.readRange,
    viewStart: viewport.start,
    viewDuration: viewport.duration,
    fftSize: settings.fftSize,
    windowKind: settings.windowKind,
    overlap: settings.overlap,
    showSpectrogram: sources.graphs.showSpectrogram && document.activeFile !== null,
    visibleChannels: visibleChannelEntries(document.channels, settings).map(({ index }) => index),
    panelWidth: sources.panelWidth,
  };
}

/** The band drawn: an upper edge of 0 (or beyond Nyquist) stands for Nyquist. */
export function drawnFrequencyBand(
  viewport: Viewport,
  sampleRate: number,
): { frequencyMin: number; frequencyMax: number } {
  const nyquist = sampleRate / 2;
  const frequencyMax =
    viewport.frequencyMax <= 0 ? nyquist : Math.min(nyquist, viewport.frequencyMax);
  const frequencyMin = Math.max(0, Math.min(viewport.frequencyMin, frequencyMax));
  return { frequencyMin, frequencyMax };
}

/** Without lanes, a rate, a duration or a band there is no image, only the theme's background. */
export function hasSpectrogramToDraw(
  laneCount: number,
  inputs: Pick<SpectrogramPlanInputs, "showSpectrogram" | "sampleRate" | "viewDuration">,
  band: { frequencyMin: number; frequencyMax: number },
): boolean {
  return (
    inputs.showSpectrogram &&
    laneCount > 0 &&
    inputs.sampleRate > 0 &&
    inputs.viewDuration > 0 &&
    band.frequencyMax > band.frequencyMin
  );
}
