// The application's busy state: a file is loading, or a loaded file's spectrogram has not drawn
// its first tile yet. Pure decisions; the frame holds the flags and the mask that shows them.

export interface FirstTileInputs {
  readonly loading: boolean;
  readonly hasActiveFile: boolean;
  readonly hasSamples: boolean;
  readonly spectrogramShown: boolean;
  readonly firstTileDrawn: boolean;
}

/**
 * The waiting-for-first-tile flag after one of its inputs changed. It is raised by a load with the
 * spectrogram shown and lowered once nothing is loading and there is no tile left to wait for;
 * between the two it keeps its value, which holds the mask from the end of a load to the picture.
 */
export function nextWaitingForFirstTile(previous: boolean, inputs: FirstTileInputs): boolean {
  if (inputs.loading && inputs.spectrogramShown) return true;
  if (
    !inputs.loading &&
    (!inputs.spectrogramShown ||
      !inputs.hasActiveFile ||
      !inputs.hasSamples ||
      inputs.firstTileDrawn)
  ) {
    return false;
  }
  return previous;
}

export function isBusy(loading: boolean, waitingForFirstTile: boolean): boolean {
  return loading || waitingForFirstTile;
}
