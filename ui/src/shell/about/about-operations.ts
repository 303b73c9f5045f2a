// The Help side of the main window: the About box and its release notes window, the update
// check at start that feeds the badge, and the links to the maker's website and support page.
// It holds which box is shown and the running version; the boxes' drawing is the views'.

import type { TranslationKey } from "../../i18n/en";
import { BUILT_IN_VERSION, SUPPORT_URL, WEBSITE_URL } from "./application-facts";
import { UpdateCheck, type CheckForUpdate, type UpdateInfo } from "./update-check";

export interface AboutState {
  /** The running version, the built-in one until (or unless) the shell reports it. */
  readonly version: string;
  /** The About box's own check, made new each time the box opens; null while it is closed. */
  readonly about: UpdateCheck | null;
  readonly releaseNotesOpen: boolean;
}

export interface AboutHost {
  readonly version: Promise<string>;
  checkForUpdate: CheckForUpdate;
  openExternalUrl(url: string): Promise<void>;
  showError(key: TranslationKey): void;
  /** The metadata strip's badge. */
  setAvailableUpdate(update: UpdateInfo | null): void;
  closeMenu(): void;
}

export class AboutOperations {
  private state: AboutState = { version: BUILT_IN_VERSION, about: null, releaseNotesOpen: false };
  private readonly listeners = new Set<() => void>();

  constructor(private readonly host: AboutHost) {
    // A version the shell cannot report leaves the built-in one.
    host.version.then((version) => this.set({ version })).catch(() => undefined);
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): AboutState => this.state;

  /** Once per start of the main window; a failure is only logged. */
  async checkAtStart(): Promise<void> {
    try {
      const answer = await this.host.checkForUpdate();
      this.host.setAvailableUpdate(answer?.version ? answer : null);
    } catch (error) {
      console.error("Unable to check for application updates.", error);
    }
  }

  /** Help > "Software version". */
  showAbout(): void {
    this.host.closeMenu();
    if (this.state.about !== null) return;
    this.set({ about: new UpdateCheck(this.host.checkForUpdate), releaseNotesOpen: false });
  }

  closeAbout(): void {
    this.set({ about: null, releaseNotesOpen: false });
  }

  showReleaseNotes(): void {
    this.set({ releaseNotesOpen: true });
  }

  closeReleaseNotes(): void {
    this.set({ releaseNotesOpen: false });
  }

  /** The About box's "Download" link: opened outside, a failure only logged. */
  async openAboutDownload(): Promise<void> {
    const url = this.state.about?.getSnapshot().update?.downloadUrl;
    if (!url) return;
    try {
      await this.host.openExternalUrl(url);
    } catch (error) {
      console.error("Unable to open the update download URL.", error);
    }
  }

  /** Help > "Kestrane website". */
  openWebsite(): Promise<void> {
    return this.openLink(WEBSITE_URL, "Unable to open the Kestrane website.", "error.openKestrane");
  }

  /** Help > "❤️ Supporting development". */
  openSupport(): Promise<void> {
    return this.openLink(
      SUPPORT_URL,
      "Unable to open the Veloran support page.",
      "error.openSupport",
    );
  }

  private async openLink(url: string, logText: string, errorKey: TranslationKey): Promise<void> {
    this.host.closeMenu();
    try {
      await this.host.openExternalUrl(url);
    } catch (error) {
      console.error(logText, error);
      this.host.showError(errorKey);
    }
  }

  private set(patch: Partial<AboutState>): void {
    this.state = { ...this.state, ...patch };
    this.listeners.forEach((listener) => listener());
  }
}
