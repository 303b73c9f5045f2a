// The table's link to the recordings of the working directory: runs the core's lookup for the
// rows, keeps the matches, the file-name column and the status, and asks for a directory when
// none is known. Which rows to search and when is the table controller's decision.

import type { AudioNode } from "../document/document-commands";
import {
  matchResult,
  MISSING,
  NO_MATCHES,
  tableTexts,
  type MatchResult,
  type WavMatch,
} from "./recording-matching";
import type { Row } from "./table-document";

/** What the matcher needs from the core and the other windows. */
export interface RecordingLookup {
  scan(directory: string, fileNames: readonly string[]): Promise<readonly WavMatch[]>;
  /** The native directory dialog; null when cancelled. */
  selectDirectory(): Promise<AudioNode | null>;
  /** The stored working directory's path, or null. */
  workingDirectory(): string | null;
  /** Stores a directory chosen from the table and announces it to the main window. */
  adoptDirectory(tree: AudioNode): Promise<void>;
}

export interface MatcherState extends MatchResult {
  readonly loading: boolean;
}

const IDLE: MatcherState = { ...NO_MATCHES, loading: false };

/**
 * Resolves once the next frame is painted, so that gathering the texts of 100,000 rows does not
 * hold back the grid of a table just imported. A hidden window paints nothing; the timer then
 * lets the search go on.
 */
function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => {
    const fallback = setTimeout(resolve, 100);
    if (typeof requestAnimationFrame !== "function") return;
    requestAnimationFrame(() => {
      clearTimeout(fallback);
      setTimeout(resolve, 0);
    });
  });
}

export class RecordingMatcher {
  private state: MatcherState = IDLE;
  private readonly listeners = new Set<() => void>();
  private running = 0;

  constructor(
    private readonly lookup: RecordingLookup,
    private readonly onScanFailed: () => void,
  ) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): MatcherState => this.state;

  private update(patch: Partial<MatcherState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }

  clear(): void {
    this.update({ ...NO_MATCHES });
  }

  /**
   * Looks the rows' texts up in the working directory. Searches are not serialised: when two
   * overlap, the one finishing last sets the result.
   */
  async search(rows: readonly Row[]): Promise<void> {
    const directory = this.lookup.workingDirectory();
    if (directory === null) {
      this.clear();
      return;
    }
    this.running += 1;
    this.update({ loading: true });
    let result: MatchResult;
    try {
      await afterNextPaint();
      const texts = tableTexts(rows);
      result =
        texts.all.length === 0
          ? MISSING
          : matchResult(rows, await this.lookup.scan(directory, texts.all), texts);
    } catch (error) {
      console.error("Unable to scan WAV matches in the directory.", error);
      result = MISSING;
      this.onScanFailed();
    }
    this.running -= 1;
    this.update({ ...result, loading: this.running > 0 });
  }

  /** The stored working directory, or one chosen now; "" when the dialog was cancelled. */
  async ensureDirectory(): Promise<string> {
    const stored = this.lookup.workingDirectory();
    if (stored !== null) return stored;
    const tree = await this.lookup.selectDirectory().catch((error: unknown) => {
      console.error("Unable to open the directory.", error);
      return null;
    });
    if (tree === null) return "";
    await this.lookup.adoptDirectory(tree);
    return tree.path;
  }
}
