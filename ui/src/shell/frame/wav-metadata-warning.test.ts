import { describe, expect, it } from "vitest";
import type { DocumentMetadata } from "../../document/document-commands";
import { translate } from "../../i18n/translate";
import { wavMetadataWarning } from "./wav-metadata-warning";

const format = (fields: Partial<DocumentMetadata>): DocumentMetadata => ({
  audioFormat: 1,
  channels: 2,
  sampleRate: 44100,
  byteRate: 176400,
  blockAlign: 4,
  bitsPerSample: 16,
  ...fields,
});

describe("wavMetadataWarning", () => {
  it("reports a byte rate that stands for twice the declared rate, in both languages", () => {
    const warning = wavMetadataWarning(format({ byteRate: 352800 }), 132300);
    expect(warning).toEqual({ declaredRate: "44 100", inferredRate: "88 200", duration: "1.50" });
    expect(translate("en", "warning.wavMetadataInconsistent", { ...warning })).toBe(
      "Inconsistent WAV metadata: the RIFF block declares 44 100 Hz, but the byte rate corresponds " +
        "to 88 200 Hz and 1.50 s. Check the sample rate used in Audio Format.",
    );
    expect(translate("fr", "warning.wavMetadataInconsistent", { ...warning })).toContain(
      "44 100 Hz sont déclarés dans le bloc RIFF, mais le débit binaire correspond à 88 200 Hz et 1.50 s.",
    );
  });

  it("writes a fractional inferred rate with a decimal comma", () => {
    expect(wavMetadataWarning(format({ byteRate: 100001, blockAlign: 2 }), 1)?.inferredRate).toBe(
      "50 000,5",
    );
  });

  it.each([
    ["no metadata", null, 100],
    ["no samples in the first channel", format({ byteRate: 352800 }), 0],
    ["a consistent header", format({}), 100],
    ["a header without a frame size", format({ blockAlign: 0, byteRate: 1000 }), 100],
  ])("gives nothing for %s", (_name, metadata, length) => {
    expect(wavMetadataWarning(metadata, length)).toBeNull();
  });
});
