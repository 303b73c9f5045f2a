// When each command of the menus is offered: one rule per item, read from a plain record of
// the window's derived values. Whether the command is built yet is decided elsewhere.

export interface MenuFacts {
  readonly activeFile: boolean;
  readonly hasSamples: boolean;
  readonly channelCount: number;
  readonly selection: boolean;
  /** A selection, a selection marker or a measurement start point exists. */
  readonly anySelectionMark: boolean;
  readonly clipboardLength: number;
  readonly undoCount: number;
  /** Position of the active file in the navigation list, −1 when it is not in it. */
  readonly activeIndex: number;
  readonly fileCount: number;
  readonly dirty: boolean;
  readonly leftShown: boolean;
  readonly rightShown: boolean;
}

type Rule = (facts: MenuFacts) => boolean;

const always: Rule = () => true;
const activeFile: Rule = (f) => f.activeFile;
const hasSamples: Rule = (f) => f.hasSamples;
const selection: Rule = (f) => f.selection;
const clipboard: Rule = (f) => f.clipboardLength > 0;
const stereo: Rule = (f) => f.channelCount >= 2;

export const ENABLING_RULES = {
  "menu.file.new": always,
  "menu.file.open": always,
  "menu.file.openDirectory": always,
  "menu.file.closeSequence": activeFile,
  "menu.file.nextSequence": (f) => f.activeIndex >= 0 && f.activeIndex < f.fileCount - 1,
  "menu.file.previousSequence": (f) => f.activeIndex > 0,
  "menu.file.save": (f) => f.activeFile && f.dirty,
  "menu.file.saveAs": activeFile,
  "menu.file.saveCanvas": activeFile,
  "menu.file.printCanvas": activeFile,
  "menu.file.fileProperties": activeFile,
  "menu.file.quit": always,

  "menu.edit.undo": (f) => f.undoCount > 0,
  "menu.edit.cut": selection,
  "menu.edit.copy": selection,
  "menu.edit.paste": clipboard,
  "menu.edit.selectSequence": hasSamples,
  "menu.edit.delete": selection,
  "menu.edit.silence": selection,
  "menu.edit.volume": selection,
  "menu.edit.filters": selection,

  "menu.graphs.rightChannel": stereo,
  "menu.graphs.leftChannel": (f) => f.channelCount >= 1,
  "menu.graphs.bothChannels": stereo,
  "menu.graphs.spectrogram": always,
  "menu.graphs.waveform": always,
  "menu.graphs.bothGraphs": always,
  "menu.graphs.powerSpectrum": hasSamples,

  "menu.sounds.play": hasSamples,
  "menu.sounds.stop": hasSamples,
  "menu.sounds.start": hasSamples,
  "menu.sounds.end": hasSamples,
  "menu.sounds.playbackRate": always,
  "menu.sounds.heterodyne": (f) => f.hasSamples && f.channelCount === 1,

  "menu.tools.zoomIn": always,
  "menu.tools.zoomOut": always,
  "menu.tools.zoomSequence": always,
  "menu.tools.resetZoom": always,
  "menu.tools.analysisTable": always,
  "menu.tools.selectCursor": always,
  "menu.tools.measureCursor": always,

  "menu.settings.general": always,
  "menu.settings.spectrogram": always,
  "menu.settings.oscillogram": always,
  "menu.settings.power": always,
  "menu.settings.quick": always,
  "menu.settings.language": always,

  "menu.help.documentation": always,
  "menu.help.shortcuts": always,
  "menu.help.version": always,
  "menu.help.kestrane": always,
  "menu.help.support": always,

  "context.zoomSelection": selection,
  "context.clearSelection": (f) => f.anySelectionMark,
  "context.playSelection": selection,
  "context.cut": selection,
  "context.copy": selection,
  "context.paste": clipboard,
  "context.selectionCursor": always,
  "context.measurementCursor": always,
  // The item that would hide the only visible channel is not offered.
  "context.leftChannel": (f) => !(f.leftShown && !f.rightShown),
  "context.rightChannel": (f) => !(f.rightShown && !f.leftShown),
  "context.saveCanvas": always,
} as const satisfies Record<string, Rule>;

export type CommandId = keyof typeof ENABLING_RULES;

export function isEnabled(id: CommandId, facts: MenuFacts): boolean {
  return ENABLING_RULES[id](facts);
}

/** The derived values from the document, the navigation list, the cursors and the channels. */
export function deriveMenuFacts(inputs: {
  readonly document: {
    readonly activeFile: unknown;
    readonly channels: readonly Float32Array[];
    readonly audioClipboard: readonly Float32Array[] | null;
    readonly undoHistory: readonly unknown[];
    readonly isDirty: boolean;
  };
  readonly navigation: { readonly files: readonly unknown[]; readonly activeIndex: number };
  readonly cursors: {
    readonly temporalSelection: unknown;
    readonly selectionMarker: number | null;
    readonly measurementStart: unknown;
  };
  readonly channels: { readonly showLeftChannel: boolean; readonly showRightChannel: boolean };
}): MenuFacts {
  const { document, navigation, cursors, channels } = inputs;
  const selection = cursors.temporalSelection !== null;
  return {
    activeFile: document.activeFile !== null,
    hasSamples: (document.channels[0]?.length ?? 0) > 0,
    channelCount: document.channels.length,
    selection,
    anySelectionMark:
      selection || cursors.selectionMarker !== null || cursors.measurementStart !== null,
    clipboardLength: document.audioClipboard?.[0]?.length ?? 0,
    undoCount: document.undoHistory.length,
    activeIndex: navigation.activeIndex,
    fileCount: navigation.files.length,
    dirty: document.isDirty,
    leftShown: channels.showLeftChannel,
    rightShown: channels.showRightChannel,
  };
}

export function sameMenuFacts(a: MenuFacts, b: MenuFacts): boolean {
  return (Object.keys(a) as (keyof MenuFacts)[]).every((key) => a[key] === b[key]);
}
