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
      factsTooltip: null,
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
      factsTooltip: "Time expansion ×10 set in the settings",
    });
  });

  it.each([
    // choice made when the file opened, factor in force, language, tooltip
    [
      { factor: 10, source: "recorder" },
      10,
      en,
      "Time expansion ×10 from the recorder metadata (GUANO TE)",
    ],
    [
      { factor: 1, source: "recorderDefault" },
      1,
      en,
      "Time expansion ×1: the recorder metadata (GUANO) gives no factor, so the recording is real time",
    ],
    [
      { factor: 10, source: "sampleRate" },
      10,
      fr,
      fr.t("recorder.expansionSource.sampleRate", { factor: "10" }),
    ],
    // The factor was changed in the settings after the file opened.
    [{ factor: 10, source: "recorder" }, 2.5, en, "Time expansion ×2.5 set in the settings"],
  ] as const)(
    "says where the factor came from: %j with ×%d in force",
    (choice, factor, language, tooltip) => {
      const document = {
        ...INITIAL_AUDIO_DOCUMENT,
        activeFile: file,
        channels: channels(1),
        timeExpansionChoice: choice,
      };
      const texts = metadataStripTexts(
        document,
        { soundFormatSampleRate: 38400, timeExpansionFactor: factor },
        language,
      );
      expect(texts.factsTooltip).toBe(tooltip);
    },
  );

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
      recorderMetadata: null,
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
    const document = {
      channels: channels(2),
      sampleRate: 44100,
      wavMetadata: metadata,
      recorderMetadata: null,
    };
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
      { channels: channels(2), sampleRate: 48000, wavMetadata: null, recorderMetadata: null },
      en,
    );
    expect(sections.file[1].value).toBe("mp3");
    expect(sections.audio.slice(0, 2).map((row) => row.value)).toEqual(["1 536 kbit/s", "2"]);
    expect(sections.recorder).toEqual([]);
  });

  it("lists the recorder metadata under translated labels, unknown keys as written", () => {
    const record = {
      name: "g.wav",
      itemType: "wav",
      location: "/rec",
      createdAt: null,
      modifiedAt: null,
      size: 0,
    };
    const document = {
      channels: channels(1),
      sampleRate: 384000,
      wavMetadata: null,
      recorderMetadata: {
        guano: [
          { key: "Loc Position", value: "48.85 2.35" },
          { key: "Make", value: "Bat" },
          { key: "WA|Night", value: "3" },
        ],
        info: [{ id: "ICMT", text: "first pass" }],
      },
    };
    const url = "https://www.openstreetmap.org/?mlat=48.85&mlon=2.35#map=15/48.85/2.35";
    expect(filePropertiesSections(record, document, en).recorder).toEqual([
      { label: "Location", value: "48.85 2.35", mapUrl: url },
      { label: "Make", value: "Bat" },
      { label: "WA|Night", value: "3" },
      { label: "Comment", value: "first pass" },
    ]);
    expect(filePropertiesSections(record, document, fr).recorder.map((row) => row.label)).toEqual([
      "Position",
      "Fabricant",
      "WA|Night",
      "Commentaire",
    ]);
  });
});
