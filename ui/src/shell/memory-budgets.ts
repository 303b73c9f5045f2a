// Sizes the main window's caches to the machine once the core has said how much physical
// memory it has. Until then, and when it cannot say, the caches keep their ceilings.
import {
  SPECTROGRAM_TILE_CACHE_BUDGET,
  type SpectrogramTileCache,
} from "../analysis/spectrogram-tile-cache";
import { SPECTROGRAM_RANGE_CACHE_BUDGET } from "../document/audio-range-cache";
import type { AudioDocumentController } from "../document/audio-document-controller";
import { cacheBudget } from "../document/memory-budget";

export interface PhysicalMemory {
  readonly bytes: number;
}

export async function applyMachineMemoryBudgets(
  physicalMemory: () => Promise<PhysicalMemory>,
  tiles: Pick<SpectrogramTileCache, "setMaxBytes">,
  document: Pick<AudioDocumentController, "setRangeCacheBudget">,
): Promise<void> {
  let bytes: number | null = null;
  try {
    bytes = (await physicalMemory()).bytes;
  } catch (error) {
    console.warn("The machine's memory is unknown; the caches keep their ceilings.", error);
  }
  tiles.setMaxBytes(cacheBudget(bytes, SPECTROGRAM_TILE_CACHE_BUDGET));
  document.setRangeCacheBudget(cacheBudget(bytes, SPECTROGRAM_RANGE_CACHE_BUDGET));
}
