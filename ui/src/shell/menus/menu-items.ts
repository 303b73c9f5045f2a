// The seven menus of the bar and the graph context menu as data: items in order, separators,
// shortcut hints (in their English spelling, localised when shown) and submenu triggers.

import type { TranslationKey } from "../../i18n/en";
import type { CommandId } from "./menu-enabling";
import type { MenuName, SubmenuName } from "./menu-state";

/** A command whose label is the translation of its own id. */
export type LabelledCommand = CommandId & TranslationKey;

export type MenuEntry =
  | {
      readonly kind: "item";
      readonly id: LabelledCommand;
      readonly hint?: string;
      readonly submenu?: SubmenuName;
    }
  | { readonly kind: "separator" };

const SEPARATOR: MenuEntry = { kind: "separator" };

function item(id: LabelledCommand, hint?: string): MenuEntry {
  return hint === undefined ? { kind: "item", id } : { kind: "item", id, hint };
}

function trigger(id: LabelledCommand, submenu: SubmenuName): MenuEntry {
  return { kind: "item", id, submenu };
}

export const MENUS: Readonly<Record<MenuName, readonly MenuEntry[]>> = {
  file: [
    item("menu.file.new", "Ctrl+N"),
    item("menu.file.open", "Ctrl+O"),
    item("menu.file.openDirectory"),
    SEPARATOR,
    item("menu.file.closeSequence", "Escape"),
    item("menu.file.nextSequence", "N"),
    item("menu.file.previousSequence", "B"),
    item("menu.file.save", "Ctrl+S"),
    item("menu.file.saveAs"),
    SEPARATOR,
    item("menu.file.saveCanvas"),
    item("menu.file.printCanvas", "Ctrl+P"),
    SEPARATOR,
    item("menu.file.fileProperties"),
    item("menu.file.quit"),
  ],
  edit: [
    item("menu.edit.undo", "Ctrl+Z"),
    SEPARATOR,
    item("menu.edit.cut", "Ctrl+X"),
    item("menu.edit.copy", "Ctrl+C"),
    item("menu.edit.paste", "Ctrl+V"),
    item("menu.edit.selectSequence", "Ctrl+A"),
    SEPARATOR,
    item("menu.edit.delete", "Delete"),
    item("menu.edit.silence", "M"),
    item("menu.edit.volume"),
    item("menu.edit.filters"),
  ],
  graphs: [
    item("menu.graphs.rightChannel", "Ctrl+Shift+R"),
    item("menu.graphs.leftChannel", "Ctrl+Shift+L"),
    item("menu.graphs.bothChannels", "Ctrl+Shift+F"),
    SEPARATOR,
    item("menu.graphs.spectrogram", "Ctrl+Shift+S"),
    item("menu.graphs.waveform", "Ctrl+Shift+O"),
    item("menu.graphs.bothGraphs", "Ctrl+Shift+D"),
    item("menu.graphs.powerSpectrum", "Ctrl+Shift+P"),
  ],
  sounds: [
    item("menu.sounds.play", "Space"),
    item("menu.sounds.stop", "S"),
    item("menu.sounds.start"),
    item("menu.sounds.end"),
    trigger("menu.sounds.playbackRate", "rate"),
    item("menu.sounds.heterodyne"),
  ],
  tools: [
    item("menu.tools.zoomIn", "Ctrl+↑"),
    item("menu.tools.zoomOut", "Ctrl+↓"),
    item("menu.tools.zoomSequence", "Ctrl+Shift+↓"),
    item("menu.tools.resetZoom", "Ctrl+Shift+←"),
    SEPARATOR,
    item("menu.tools.analysisTable", "Ctrl+Shift+T"),
    item("menu.tools.selectCursor", "Ctrl+Shift+A"),
    item("menu.tools.measureCursor", "Ctrl+Shift+M"),
  ],
  settings: [
    item("menu.settings.general"),
    SEPARATOR,
    item("menu.settings.spectrogram"),
    item("menu.settings.oscillogram"),
    item("menu.settings.power"),
    SEPARATOR,
    trigger("menu.settings.quick", "quick-settings"),
    trigger("menu.settings.language", "language"),
  ],
  help: [
    item("menu.help.documentation"),
    item("menu.help.shortcuts"),
    item("menu.help.version"),
    SEPARATOR,
    item("menu.help.kestrane"),
    SEPARATOR,
    item("menu.help.support"),
  ],
};

export const MENU_LABELS: Readonly<Record<MenuName, TranslationKey>> = {
  file: "menu.file",
  edit: "menu.edit",
  graphs: "menu.graphs",
  sounds: "menu.sounds",
  tools: "menu.tools",
  settings: "menu.settings",
  help: "menu.help",
};

/** The playback rates offered, slowest first. */
export const PLAYBACK_RATES = [0.1, 0.25, 0.5, 1, 2, 4, 10] as const;

/** "1/10" for 0.1: a rate below 1 is shown as the inverse of its rounded reciprocal. */
export function playbackRateLabel(rate: number): string {
  return rate < 1 ? `1/${Math.round(1 / rate)}` : String(rate);
}
