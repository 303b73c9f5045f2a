// The shortcut reference as data: three sections, each with its title and its keys in order.
// Key labels are in their unlocalised spelling; the window localises them when it shows them.
// Keys that work but are not listed (Ctrl + P, Ctrl + Shift + Z, "+", "=", "-", "0") are left out.

import type { TranslationKey } from "../../i18n/en";

export interface ShortcutEntry {
  readonly keys: string;
  readonly action: TranslationKey;
}

export interface ShortcutSection {
  readonly title: TranslationKey;
  readonly entries: readonly ShortcutEntry[];
}

const entry = (keys: string, action: TranslationKey): ShortcutEntry => ({ keys, action });

export const SHORTCUT_SECTIONS: readonly ShortcutSection[] = [
  {
    title: "shortcuts.section.fileEdit",
    entries: [
      entry("Ctrl + N", "shortcuts.action.newFile"),
      entry("Ctrl + O", "shortcuts.action.open"),
      entry("Ctrl + S", "shortcuts.action.save"),
      entry("Ctrl + X", "shortcuts.action.cut"),
      entry("Ctrl + C", "shortcuts.action.copy"),
      entry("Ctrl + V", "shortcuts.action.paste"),
      entry("Ctrl + Z", "shortcuts.action.undo"),
      entry("N", "shortcuts.action.nextSequence"),
      entry("B", "shortcuts.action.previousSequence"),
      entry("Escape", "shortcuts.action.closeSequence"),
      entry("Ctrl + A", "shortcuts.action.selectAll"),
      entry("Delete", "shortcuts.action.deleteSelection"),
      entry("M", "shortcuts.action.silence"),
    ],
  },
  {
    title: "shortcuts.section.playbackTools",
    entries: [
      entry("Space", "shortcuts.action.playPause"),
      entry("S", "shortcuts.action.stop"),
      entry("Ctrl + ↑", "shortcuts.action.zoomIn"),
      entry("Ctrl + ↓", "shortcuts.action.zoomOut"),
      entry("Ctrl + Shift + ↓", "shortcuts.action.zoomSequence"),
      entry("Ctrl + Shift + ←", "shortcuts.action.defaultZoom"),
      entry("Ctrl + Shift + T", "shortcuts.action.table"),
      entry("Ctrl + Shift + A", "shortcuts.action.selectCursor"),
      entry("Ctrl + Shift + M", "shortcuts.action.measureCursor"),
    ],
  },
  {
    title: "shortcuts.section.graphs",
    entries: [
      entry("Ctrl + Shift + L", "shortcuts.action.leftChannel"),
      entry("Ctrl + Shift + R", "shortcuts.action.rightChannel"),
      entry("Ctrl + Shift + F", "shortcuts.action.bothChannels"),
      entry("Ctrl + Shift + S", "shortcuts.action.spectrogram"),
      entry("Ctrl + Shift + O", "shortcuts.action.waveform"),
      entry("Ctrl + Shift + D", "shortcuts.action.bothGraphs"),
      entry("Ctrl + Shift + P", "shortcuts.action.powerSpectrum"),
    ],
  },
];
