import { describe, expect, it } from "vitest";
import { INITIAL_AUDIO_DOCUMENT } from "../../document/audio-document-store";
import { UNSAVED_ITEM_TYPE, UNSAVED_LOCATION } from "../../document/audio-document-controller";
import type { DocumentMetadata } from "../../document/document-commands";
import { createLocalization } from "../../i18n/localization-context";
import { filePropertiesSections, metadataStripTexts } from "./frame-texts";

const en = createLocalization("en");
const fr = createLocalization("fr");
const file = { name: "night.wav", path: "/rec/night.wav", kind: "file" as const, children: [] };
const channels = (count: number, frames = 10) =>
  Array.from({ length: count }, () => new Float32Array(frames));
const metadata: DocumentMetadata = {
  audioFormat: 1,
  channels: 2,
  sampleRate: 38400,
  byteRate: 153600,
  blockAlign: 4,
  bitsPerSample: 24,
};
const timeExpanded = { soundFormatSampleRate: 38400, timeExpansionFactor: 10 };

describe("metadataStripTexts", () => {
  it("says no file is selected and shows no facts without a document", () => {
    expect(metadataStripTexts(INITIAL_AUDIO_DOCUMENT, timeExpanded, en)).toEqual({
      fileLabel: "No file selected",
      facts: null,
    });
  });

  it("marks a dirty file and shows the interpreted rate and the duration at that rate", () => {
    const document = {
      ...INITIAL_AUDIO_DOCUMENT,
      activeFile: file,
      isDirty: true,
      channels: channels(2),
      duration: 12.5,
      wavMetadata: metadata,
    };
    expect(metadataStripTexts(document, timeExpanded, en)).toEqual({
      fileLabel: "night.wav *",
      facts: ["384 000 Hz", "24 bits", "1.25 s", "Stereo"],
    });
  });

  it.each([
    [1, "Mono"],
    [3, "3 channels"],
  ])("describes %i channels as %s, with 16 bits when the size is unknown", (count, text) => {
    const document = {
      ...INITIAL_AUDIO_DOCUMENT,
      activeFile: file,
      channels: channels(count),
      duration: 2,
    };
    const texts = metadataStripTexts(
      document,
      { soundFormatSampleRate: 38400, timeExpansionFactor: 1 },
      en,
    );
    expect(texts.fileLabel).toBe("night.wav");
    expect(texts.facts).toEqual(["38 400 Hz", "16 bits", "2.00 s", text]);
  });
});

describe("filePropertiesSections", () => {
  it("shows a blank file as unsaved, without dates, 44 bytes long", () => {
    const record = {
      name: "Veloran_file.wav",
      itemType: UNSAVED_ITEM_TYPE,
      location: UNSAVED_LOCATION,
      createdAt: null,
      modifiedAt: null,
      size: 44,
    };
    const document = {
      channels: channels(1, 0),
      sampleRate: 38400,
      wavMetadata: { ...metadata, channels: 1, byteRate: 76800, blockAlign: 2, bitsPerSample: 16 },
    };
    const english = filePropertiesSections(record, document, en);
    expect(english.file.map((row) => row.value)).toEqual([
      "Veloran_file.wav",
      "Unsaved WAV sequence",
      "Not saved",
      "Unavailable",
      "Unavailable",
      "44 B",
    ]);
    expect(english.audio.map((row) => row.value)).toEqual([
      "614.4 kbit/s",
      "1",
      "38 400 Hz",
      "16 bits",
    ]);
    const french = filePropertiesSections(record, document, fr);
    expect(french.file[5]).toEqual({ label: "Taille", value: "44 octets" });
    expect(french.audio[0].value).toBe("614,4 kbit/s");
  });

  it("names a WAV item type, and shows the declared rate when the document uses another", () => {
    const record = {
      name: "a.wav",
      itemType: "wav",
      location: "/rec",
      createdAt: 0,
      modifiedAt: null,
      size: 1536,
    };
    const document = { channels: channels(2), sampleRate: 44100, wavMetadata: metadata };
    const sections = filePropertiesSections(record, document, en);
    expect(sections.file.slice(1, 3).map((row) => row.value)).toEqual(["WAV audio file", "/rec"]);
    expect(sections.file[3].value).toBe(new Date(0).toLocaleString("en-US"));
    expect(sections.file[5].value).toBe("1.5 KB");
    expect(sections.audio.map((row) => row.value)).toEqual([
      "1 228.8 kbit/s",
      "2",
      "44 100 Hz used (38 400 Hz declared)",
      "24 bits",
    ]);
  });

  it("derives the bit rate from the document when there is no metadata", () => {
    const record = {
      name: "b.wav",
      itemType: "mp3",
      location: "",
      createdAt: null,
      modifiedAt: null,
      size: 0,
    };
    const sections = filePropertiesSections(
      record,
      { channels: channels(2), sampleRate: 48000, wavMetadata: null },
      en,
    );
    expect(sections.file[1].value).toBe("mp3");
    expect(sections.audio.slice(0, 2).map((row) => row.value)).toEqual(["1 536 kbit/s", "2"]);
  });
});
