// The toolbar's buttons as data: their order and dividers, their texts, and when each is enabled
// and shown selected, read from a plain record of the window's derived values. What a button
// calls, and whether its operation exists yet, is decided elsewhere.

import type { TranslationKey } from "../../i18n/en";
import type { CursorMode } from "../../interaction/cursors/cursor-state";
import type { MenuFacts } from "../menus/menu-enabling";

export interface ToolbarFacts extends MenuFacts {
  readonly playing: boolean;
  readonly playheadShown: boolean;
  readonly cursorMode: CursorMode;
  /** Some time or some of the band is hidden, so "Full view" would change something. */
  readonly canZoomOut: boolean;
  readonly tableOpen: boolean;
  readonly powerSpectrumOpen: boolean;
  readonly heterodyneOn: boolean;
  readonly spectrogramShown: boolean;
  readonly waveformShown: boolean;
}

type Rule = (facts: ToolbarFacts) => boolean;

interface ButtonRule {
  readonly enabled: Rule;
  readonly selected?: Rule;
  /** The selected state is also announced as pressed. */
  readonly pressed?: true;
}

const always: Rule = () => true;
const hasSamples: Rule = (f) => f.hasSamples;

const BUTTON_RULES = {
  "new-file": { enabled: always },
  "open-file": { enabled: always },
  save: { enabled: (f) => f.activeFile && f.dirty },
  undo: { enabled: (f) => f.undoCount > 0 },
  "play-pause": { enabled: hasSamples },
  stop: { enabled: (f) => f.hasSamples && (f.playing || f.playheadShown) },
  "previous-file": { enabled: (f) => f.activeIndex > 0 },
  "next-file": { enabled: (f) => f.activeIndex >= 0 && f.activeIndex < f.fileCount - 1 },
  "select-cursor": { enabled: always, selected: (f) => f.cursorMode === "navigate" },
  "measure-cursor": { enabled: always, selected: (f) => f.cursorMode === "measure" },
  "zoom-in": { enabled: always },
  "zoom-out": { enabled: always },
  "zoom-selection": { enabled: (f) => f.selection },
  "full-view": { enabled: (f) => f.canZoomOut },
  "analysis-table": { enabled: always, selected: (f) => f.tableOpen, pressed: true },
  heterodyne: {
    enabled: (f) => f.hasSamples && f.channelCount === 1,
    selected: (f) => f.heterodyneOn,
  },
  "both-graphs": { enabled: always, selected: (f) => f.spectrogramShown && f.waveformShown },
  "spectrogram-only": {
    enabled: always,
    selected: (f) => f.spectrogramShown && !f.waveformShown,
  },
  "waveform-only": { enabled: always, selected: (f) => f.waveformShown && !f.spectrogramShown },
  "power-spectrum": { enabled: hasSamples, selected: (f) => f.powerSpectrumOpen, pressed: true },
  "spectrogram-settings": { enabled: always },
  "oscillogram-settings": { enabled: always },
  "power-settings": { enabled: always },
} as const satisfies Record<string, ButtonRule>;

export type ToolbarButtonId = keyof typeof BUTTON_RULES;

/** The buttons left to right; "divider" stands for a vertical rule. */
export const TOOLBAR_LAYOUT: readonly (ToolbarButtonId | "divider")[] = [
  "new-file",
  "open-file",
  "save",
  "undo",
  "divider",
  "play-pause",
  "stop",
  "previous-file",
  "next-file",
  "divider",
  "select-cursor",
  "measure-cursor",
  "divider",
  "zoom-in",
  "zoom-out",
  "zoom-selection",
  "full-view",
  "divider",
  "analysis-table",
  "heterodyne",
  "divider",
  "both-graphs",
  "spectrogram-only",
  "waveform-only",
  "power-spectrum",
  "divider",
  "spectrogram-settings",
  "oscillogram-settings",
  "power-settings",
];

const BUTTON_TEXTS: Readonly<Record<ToolbarButtonId, TranslationKey>> = {
  "new-file": "toolbar.newFile",
  "open-file": "toolbar.openWav",
  save: "toolbar.save",
  undo: "toolbar.undo",
  "play-pause": "toolbar.play",
  stop: "toolbar.stop",
  "previous-file": "toolbar.previousFile",
  "next-file": "toolbar.nextFile",
  "select-cursor": "toolbar.selectCursor",
  "measure-cursor": "toolbar.measure",
  "zoom-in": "toolbar.zoomIn",
  "zoom-out": "toolbar.zoomOut",
  "zoom-selection": "toolbar.zoomTemporalSelection",
  "full-view": "toolbar.fit",
  "analysis-table": "toolbar.analysisTable",
  heterodyne: "toolbar.heterodyne",
  "both-graphs": "toolbar.showBothGraphs",
  "spectrogram-only": "toolbar.showSpectrogramOnly",
  "waveform-only": "toolbar.showWaveformOnly",
  "power-spectrum": "toolbar.togglePowerSpectrum",
  "spectrogram-settings": "toolbar.spectrogramSettings",
  "oscillogram-settings": "toolbar.oscillogramSettings",
  "power-settings": "toolbar.powerSettings",
};

export interface ToolbarButtonState {
  readonly text: TranslationKey;
  readonly enabled: boolean;
  readonly selected: boolean;
  /** The value of the pressed state for assistive technology; undefined when not a toggle. */
  readonly pressed: boolean | undefined;
}

/**
 * A button as drawn. `built` says whether its operation exists; a button without one stays
 * disabled whatever its rule says.
 */
export function toolbarButtonState(
  id: ToolbarButtonId,
  facts: ToolbarFacts,
  built: boolean,
): ToolbarButtonState {
  const rule: ButtonRule = BUTTON_RULES[id];
  const selected = rule.selected?.(facts) ?? false;
  return {
    text: id === "play-pause" && facts.playing ? "toolbar.pause" : BUTTON_TEXTS[id],
    enabled: built && rule.enabled(facts),
    selected,
    pressed: rule.pressed === true ? selected : undefined,
  };
}
