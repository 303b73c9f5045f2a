// Detects WAV headers whose byte rate does not match the declared sample rate, and gives the
// values the warning text is filled with. It only reads the header fields; it never decides which
// rate the document is interpreted at.

import type { DocumentMetadata } from "../../document/document-commands";
import { formatGroupedNumber } from "../../i18n/formatters";

export interface WavMetadataWarning {
  readonly declaredRate: string;
  readonly inferredRate: string;
  readonly duration: string;
}

/**
 * The warning's values, or null when the header is consistent or there is nothing to check.
 * Rates use French number conventions in every language and the duration a decimal point, so the
 * sentence reads the same as the figures the recorders print.
 */
export function wavMetadataWarning(
  metadata: DocumentMetadata | null,
  firstChannelLength: number,
): WavMetadataWarning | null {
  if (metadata === null || !(firstChannelLength > 0)) return null;
  const { sampleRate, blockAlign, byteRate } = metadata;
  if (byteRate === sampleRate * blockAlign) return null;
  const inferredRate = byteRate / blockAlign;
  // A header without a usable frame size gives no rate to compare with.
  if (!(inferredRate > 0) || !Number.isFinite(inferredRate)) return null;
  return {
    declaredRate: formatGroupedNumber(sampleRate, "fr-FR"),
    inferredRate: formatGroupedNumber(inferredRate, "fr-FR"),
    duration: (firstChannelLength / inferredRate).toFixed(2),
  };
}
