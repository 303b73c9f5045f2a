// The main window's open-or-focus operations for the other windows. Each window exists at most
// once: an existing one is brought to the front and re-sent the main window's language and theme.
// Creating, focusing and broadcasting are not expected to fail, so no error reaches the user.

import type { Language } from "../../i18n/translate";
import type { WebviewWindowOptions } from "../../platform/windows";
import type { Theme } from "../../settings/settings-types";
import type { OtherWindowsState } from "./other-windows-state";
import {
  analysisTableWindow,
  documentationWindow,
  powerSpectrumWindow,
  WINDOW_LABELS,
  type WindowLabel,
} from "./window-definitions";
import { WINDOW_EVENTS } from "./window-events";
import type { EventBus, WindowShell } from "./window-shell";

/**
 * Looks the window up by label; when it exists, turns its always-on-top state off, gives it the
 * keyboard focus and answers true. A window that goes away meanwhile counts as absent.
 */
export async function focusWindowByLabel(shell: WindowShell, label: string): Promise<boolean> {
  if (!(await shell.labels()).includes(label)) {
    return false;
  }
  try {
    await shell.setAlwaysOnTop(label, false);
    await shell.focus(label);
    return true;
  } catch (error) {
    console.warn("Unable to focus the window.", label, error);
    return false;
  }
}

/** The main window's values that new and refocused windows receive. */
export interface MainWindowValues {
  language(): Language;
  theme(): Theme;
  /** The power spectrum settings' FFT size. */
  powerFftSize(): number;
}

/** The power spectrum's dependence on the open document. */
export interface PowerSpectrumSource {
  hasSamples(): boolean;
  /** Settles the interval to analyse (a selection around the marker when there is only a marker). */
  settleInterval(): void;
  /** Computes the spectrum for the settled interval and sends it to the window. */
  recompute(): void;
}

export interface WindowOperationsOptions {
  shell: WindowShell;
  bus: EventBus;
  values: MainWindowValues;
  otherWindows: OtherWindowsState;
  powerSpectrum: PowerSpectrumSource;
  /** Closes the main window's open menu, if any. */
  closeMenu?(): void;
}

export class WindowOperations {
  // A window asked for again while the shell is still creating it is focused once it exists.
  private readonly creating = new Map<WindowLabel, Promise<void>>();

  constructor(private readonly options: WindowOperationsOptions) {}

  async openPowerSpectrum(): Promise<void> {
    const { powerSpectrum, otherWindows, values } = this.options;
    if (!powerSpectrum.hasSamples()) {
      return;
    }
    powerSpectrum.settleInterval();
    const focused = await this.openOrFocus(
      WINDOW_LABELS.powerSpectrum,
      () => powerSpectrumWindow(values.language(), values.theme(), values.powerFftSize()),
      () => otherWindows.setPowerSpectrumOpen(true),
    );
    if (focused) {
      otherWindows.setPowerSpectrumOpen(true);
      await this.sendLanguageAndTheme();
      powerSpectrum.recompute();
    }
  }

  /** The toolbar button: closes the power spectrum window when it exists, else opens it. */
  async togglePowerSpectrum(): Promise<void> {
    const { shell, otherWindows } = this.options;
    if ((await shell.labels()).includes(WINDOW_LABELS.powerSpectrum)) {
      await shell.close(WINDOW_LABELS.powerSpectrum);
      otherWindows.setPowerSpectrumOpen(false);
      return;
    }
    await this.openPowerSpectrum();
  }

  async openAnalysisTable(): Promise<void> {
    const { values } = this.options;
    this.options.closeMenu?.();
    const focused = await this.openOrFocus(WINDOW_LABELS.analysisTable, () =>
      analysisTableWindow(values.language(), values.theme()),
    );
    if (focused) {
      await this.sendLanguageAndTheme();
    }
  }

  /** An open documentation window keeps the language it was opened in; only the theme follows. */
  async openDocumentation(): Promise<void> {
    const { values, bus } = this.options;
    this.options.closeMenu?.();
    const focused = await this.openOrFocus(WINDOW_LABELS.documentation, () =>
      documentationWindow(values.language(), values.theme()),
    );
    if (focused) {
      await bus.emit(WINDOW_EVENTS.themeChanged, values.theme());
    }
  }

  /** After a file asked for by the table, or dropped on the window, has been opened. */
  async bringMainWindowToFront(): Promise<void> {
    await focusWindowByLabel(this.options.shell, WINDOW_LABELS.main);
  }

  /**
   * Focuses the window when it exists (answering true), else creates it (answering false).
   * `beforeCreate` runs just before the creation is asked for.
   */
  private async openOrFocus(
    label: WindowLabel,
    definition: () => WebviewWindowOptions,
    beforeCreate?: () => void,
  ): Promise<boolean> {
    const pending = this.creating.get(label);
    if (pending) {
      await pending;
    }
    if (await focusWindowByLabel(this.options.shell, label)) {
      return true;
    }
    // A concurrent call may have started the creation while this one was looking.
    const started = this.creating.get(label);
    if (started) {
      await started;
      return focusWindowByLabel(this.options.shell, label);
    }
    beforeCreate?.();
    const creation = this.options.shell
      .create(definition())
      .catch((error: unknown) => console.error("Unable to open the window.", label, error))
      .finally(() => this.creating.delete(label));
    this.creating.set(label, creation);
    await creation;
    return false;
  }

  private async sendLanguageAndTheme(): Promise<void> {
    const { bus, values } = this.options;
    await bus.emit(WINDOW_EVENTS.languageChanged, values.language());
    await bus.emit(WINDOW_EVENTS.themeChanged, values.theme());
  }
}
