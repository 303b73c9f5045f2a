// The main window's error line: a localised text that clears itself a fixed time after the latest
// error, which replaces any earlier one. Where the text is shown is the frame's business.

import type { DocumentTimers } from "../../document/document-host";

export const ERROR_LINE_DURATION_MS = 6000;

export class ErrorLine {
  private timer: unknown = null;

  constructor(
    private readonly timers: DocumentTimers,
    private readonly setText: (text: string) => void,
  ) {}

  /** Shows the text (empty clears the line) for the full time. */
  show(text: string): void {
    this.cancel();
    this.setText(text);
    if (text === "") return;
    this.timer = this.timers.setTimeout(() => {
      this.timer = null;
      this.setText("");
    }, ERROR_LINE_DURATION_MS);
  }

  cancel(): void {
    if (this.timer === null) return;
    this.timers.clearTimeout(this.timer);
    this.timer = null;
  }
}
