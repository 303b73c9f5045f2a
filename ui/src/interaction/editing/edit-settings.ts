// The values of the volume and filter dialogs and which of them is open, kept in memory until
// the application closes (never saved), as a small store the dialogs and operations share.

import type { FilterSettings } from "./audio-filter";

export type EditPopup = "volume" | "filters" | null;

export interface EditSettings {
  readonly volumePercent: number;
  readonly filter: FilterSettings;
  readonly editPopup: EditPopup;
}

export const INITIAL_EDIT_SETTINGS: EditSettings = {
  volumePercent: 100,
  filter: { kind: "lowpass", family: "butterworth", order: 4, frequency: 10000 },
  editPopup: null,
};

export class EditSettingsStore {
  private state: EditSettings;
  private readonly listeners = new Set<() => void>();

  constructor(initial: EditSettings = INITIAL_EDIT_SETTINGS) {
    this.state = initial;
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): EditSettings => this.state;

  update(patch: Partial<EditSettings>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
