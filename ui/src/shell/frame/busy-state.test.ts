import { describe, expect, it } from "vitest";
import { nextWaitingForFirstTile, type FirstTileInputs } from "./busy-state";

const loaded: FirstTileInputs = {
  loading: false,
  hasActiveFile: true,
  hasSamples: true,
  spectrogramShown: true,
  firstTileDrawn: false,
};

describe("nextWaitingForFirstTile", () => {
  it.each<[string, boolean, Partial<FirstTileInputs>, boolean]>([
    ["a load with the spectrogram shown raises it", false, { loading: true }, true],
    [
      "a load with only the oscillogram leaves it down",
      false,
      { loading: true, spectrogramShown: false },
      false,
    ],
    ["the end of a load keeps it raised until the tile", true, {}, true],
    ["the first tile lowers it", true, { firstTileDrawn: true }, false],
    ["hiding the spectrogram lowers it", true, { spectrogramShown: false }, false],
    ["closing the document lowers it", true, { hasActiveFile: false }, false],
    ["a document without samples lowers it", true, { hasSamples: false }, false],
    [
      "a load keeps it raised even with an old tile drawn",
      true,
      { loading: true, firstTileDrawn: true },
      true,
    ],
    ["a loaded file never raises it by itself", false, {}, false],
  ])("%s", (_name, previous, change, expected) => {
    expect(nextWaitingForFirstTile(previous, { ...loaded, ...change })).toBe(expected);
  });
});
