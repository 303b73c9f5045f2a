// A page's own language and theme: chosen once when it starts, then switched by the
// "language-changed" and "theme-changed" events, with the dark look resolved against the desktop's
// preference and marked on the root element. Where the first values come from is the caller's.

import { isLanguage, type Language } from "../../i18n/translate";
import type { ColorSchemeSource } from "../settings/color-scheme";
import type { ClassToggle } from "../settings/dyslexic-mode";
import { DARK_THEME_CLASS, resolveDarkTheme } from "../settings/settings-store";
import { isTheme, type Theme } from "../../settings/settings-types";
import { WINDOW_EVENTS } from "./window-events";
import type { EventBus, Unlisten } from "./window-shell";

export interface PageAppearanceState {
  readonly language: Language;
  readonly theme: Theme;
  /** Whether the dark look is in force. */
  readonly darkTheme: boolean;
}

export interface PageAppearanceOptions {
  language: Language;
  theme: Theme;
  colorScheme: ColorSchemeSource;
  /** The page root's class list, which carries the dark-theme class. */
  rootClasses?: ClassToggle;
}

export class PageAppearance {
  private state: PageAppearanceState;
  private prefersDark: boolean;
  private readonly listeners = new Set<() => void>();
  private readonly rootClasses: ClassToggle | undefined;
  private readonly stopColorScheme: () => void;

  constructor(options: PageAppearanceOptions) {
    this.rootClasses = options.rootClasses;
    this.prefersDark = options.colorScheme.prefersDark();
    this.state = {
      language: options.language,
      theme: options.theme,
      darkTheme: resolveDarkTheme(options.theme, this.prefersDark),
    };
    this.rootClasses?.toggle(DARK_THEME_CLASS, this.state.darkTheme);
    this.stopColorScheme = options.colorScheme.subscribe((dark) => {
      this.prefersDark = dark;
      this.commit({ ...this.state });
    });
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): PageAppearanceState => this.state;

  /** Switches to the value when it is "fr" or "en"; anything else is ignored. */
  setLanguage(value: unknown): void {
    if (isLanguage(value) && value !== this.state.language) {
      this.commit({ ...this.state, language: value });
    }
  }

  /** Switches to the value when it is one of the three themes; anything else is ignored. */
  setTheme(value: unknown): void {
    if (isTheme(value) && value !== this.state.theme) {
      this.commit({ ...this.state, theme: value });
    }
  }

  /** Follows the language and theme that the main window announces. */
  listenTo(bus: EventBus): Unlisten {
    const stopLanguage = bus.listen(WINDOW_EVENTS.languageChanged, (payload) =>
      this.setLanguage(payload),
    );
    const stopTheme = bus.listen(WINDOW_EVENTS.themeChanged, (payload) => this.setTheme(payload));
    return () => {
      stopLanguage();
      stopTheme();
    };
  }

  /** Stops following the desktop's colour preference. */
  dispose(): void {
    this.stopColorScheme();
    this.listeners.clear();
  }

  private commit(next: PageAppearanceState): void {
    const darkTheme = resolveDarkTheme(next.theme, this.prefersDark);
    const changed =
      next.language !== this.state.language ||
      next.theme !== this.state.theme ||
      darkTheme !== this.state.darkTheme;
    if (!changed) {
      return;
    }
    if (darkTheme !== this.state.darkTheme) {
      this.rootClasses?.toggle(DARK_THEME_CLASS, darkTheme);
    }
    this.state = { ...next, darkTheme };
    for (const listener of this.listeners) {
      listener();
    }
  }
}
