// What the power spectrum computation reads in the main window, gathered from the document,
// the frame's view, the applied settings and the cursor state, and the subscriptions that tell
// it when any of them changed. It decides nothing about when to compute.

import type {
  PowerSpectrumComputation,
  PowerSpectrumContext,
  PowerSpectrumInputs,
} from "../../analysis/power-spectrum/power-spectrum-computation";
import { frequencyInterpretationFactor } from "../../analysis/interpretation";
import type { Viewport } from "../../analysis/viewport";
import type { AudioDocumentStore } from "../../document/audio-document-store";
import type { DocumentRangeReader } from "../../document/sample-block";
import { formatClock } from "../../i18n/formatters";
import type { CursorState } from "../../interaction/cursors/cursor-state";
import type { SelectionAction } from "../../interaction/cursors/cursor-transitions";
import type { SettingsStore } from "../settings/settings-store";

export interface PowerSpectrumSources {
  readonly document: {
    readonly store: AudioDocumentStore;
    readonly readAudioRange: DocumentRangeReader;
  };
  readonly view: {
    getSnapshot(): { readonly viewport: Viewport };
    subscribe(listener: () => void): () => void;
  };
  readonly settings: Pick<SettingsStore, "getSnapshot" | "subscribe">;
  readonly cursors: {
    getSnapshot(): CursorState;
    subscribe(listener: () => void): () => void;
    dispatchSelection(action: SelectionAction): void;
  };
}

export function powerSpectrumContext(sources: PowerSpectrumSources): PowerSpectrumContext {
  const { document, view, settings, cursors } = sources;
  const factor = () => {
    const applied = settings.getSnapshot().applied;
    return frequencyInterpretationFactor(
      applied.soundFormatSampleRate,
      document.store.getSnapshot().sampleRate,
      applied.timeExpansionFactor,
    );
  };
  return {
    inputs: (): PowerSpectrumInputs => {
      const state = document.store.getSnapshot();
      const cursor = cursors.getSnapshot();
      const { viewport } = view.getSnapshot();
      return {
        document: {
          channels: state.channels,
          audioWindowStartSample: state.audioWindowStartSample,
          sampleRate: state.sampleRate,
          duration: state.duration,
          readAudioRange: document.readAudioRange,
        },
        isDirty: state.isDirty,
        path: state.activeFile?.path ?? null,
        selection: cursor.temporalSelection,
        selectionMarker: cursor.selectionMarker,
        selectionChannel: cursor.selectionChannel,
        settings: settings.getSnapshot().applied.powerSettings,
        interpretationFactor: factor(),
        frequencyMin: viewport.frequencyMin,
        frequencyMax: viewport.frequencyMax,
      };
    },
    applySelection: (selection) => {
      cursors.dispatchSelection({ type: "set-range", selection });
      cursors.dispatchSelection({ type: "set-marker", marker: null });
    },
    displayPreciseTime: (seconds) => formatClock(seconds / factor(), true),
  };
}

/** Tells the computation of every change of its sources; it compares what it reads itself. */
export function followPowerSpectrumInputs(
  sources: PowerSpectrumSources,
  computation: Pick<PowerSpectrumComputation, "inputsChanged">,
): () => void {
  const changed = () => computation.inputsChanged();
  const stops = [
    sources.document.store.subscribe(changed),
    sources.view.subscribe(changed),
    sources.settings.subscribe(changed),
    sources.cursors.subscribe(changed),
  ];
  return () => stops.forEach((stop) => stop());
}
