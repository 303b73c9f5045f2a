// The order in which spectrogram pictures replace each other: when a new plan is made, when a
// canvas keeps its previous picture instead of flashing blank, and which drawing counts as the
// current document's first tile. It decides only; planning and painting are the caller's.

/**
 * A new plan starts with empty lanes and its cached tiles follow within a frame: until one
 * arrives, a canvas keeps its picture of the same channel, at the same size, rather than
 * flashing blank. Under the loading mask, which waits for that tile, an empty picture would not
 * be seen at all, so none is drawn.
 */
export function keepsPreviousPicture(state: {
  preparing: boolean;
  laneTiles: number;
  previousSource: string | undefined;
  source: string;
  sizeUnchanged: boolean;
  waitingForFirstTile: boolean;
}): boolean {
  return (
    state.preparing &&
    state.laneTiles === 0 &&
    state.sizeUnchanged &&
    (state.previousSource === state.source || state.waitingForFirstTile)
  );
}

/**
 * Whether a drawing lifts the wait for the first tile: it showed a tile of the plan now current,
 * and, during a load, not of the plan from before it (the previous document is still drawn
 * until the new file's samples arrive).
 */
export function countsAsFirstTile(state: {
  drawnTile: boolean;
  planReady: boolean;
  publishedPlan: string;
  currentPlan: string;
  planBeforeLoad: string;
  loading: boolean;
  alreadyDrawn: boolean;
}): boolean {
  return (
    state.drawnTile &&
    state.planReady &&
    state.publishedPlan === state.currentPlan &&
    !(state.loading && state.currentPlan === state.planBeforeLoad) &&
    !state.alreadyDrawn
  );
}

/** What one canvas is about to show, and the state of the plan it belongs to. */
export interface CanvasDrawing {
  /** Document, timeline, audio version and channel of the picture. */
  readonly source: string;
  readonly preparing: boolean;
  readonly laneTiles: number;
  readonly sizeUnchanged: boolean;
  readonly waitingForFirstTile: boolean;
}

/** One drawing pass as the planner published it. */
export interface PublishedDrawing {
  readonly drawnTile: boolean;
  readonly planReady: boolean;
  readonly publishedPlan: string;
  readonly loading: boolean;
  readonly alreadyDrawn: boolean;
}

/** Follows the plans and the canvases of one window across its redraws. */
export class SpectrogramPictureOrder {
  private planKey = "";
  private sawLoading = false;
  private planBeforeLoad = "";
  private readonly drawnSources = new WeakMap<object, string>();

  get currentPlan(): string {
    return this.planKey;
  }

  /**
   * Starts a redraw with the loading flag and the key of the plan its inputs make; true when
   * that plan is new and has to be made. The plan on screen when a load began belongs to the
   * document being replaced.
   */
  beginRedraw(loading: boolean, planKey: string): boolean {
    if (loading && !this.sawLoading) this.planBeforeLoad = this.planKey;
    this.sawLoading = loading;
    if (planKey === this.planKey) return false;
    this.planKey = planKey;
    return true;
  }

  /** Whether the canvas is painted now; a painted canvas remembers what it shows. */
  paints(canvas: object, drawing: CanvasDrawing): boolean {
    const previousSource = this.drawnSources.get(canvas);
    if (keepsPreviousPicture({ ...drawing, previousSource })) return false;
    this.drawnSources.set(canvas, drawing.source);
    return true;
  }

  /** Whether this drawing shows the current document's first tile. */
  firstTileShown(drawing: PublishedDrawing): boolean {
    return countsAsFirstTile({
      ...drawing,
      currentPlan: this.planKey,
      planBeforeLoad: this.planBeforeLoad,
    });
  }
}
