// The texts of the metadata strip and of the file properties window, computed from the document,
// the interpretation in force and the interface language. No drawing and no state: the views
// render what these functions return.

import { interpretedSampleRate } from "../../analysis/interpretation";
import {
  timeExpansionInForce,
  timeExpansionSourceKey,
} from "../../analysis/recorder-time-expansion";
import {
  recorderMetadataRows,
  type RecorderMetadataRow,
} from "../../analysis/recorder-metadata-rows";
import type { AudioDocumentState } from "../../document/audio-document-store";
import type { FileProperties } from "../../document/document-commands";
import { en, type TranslationKey } from "../../i18n/en";
import { formatByteSize, formatGroupedNumber, formatTimestamp } from "../../i18n/formatters";
import type { Localization } from "../../i18n/localization-context";

type DocumentFacts = Pick<
  AudioDocumentState,
  | "activeFile"
  | "channels"
  | "duration"
  | "isDirty"
  | "sampleRate"
  | "wavMetadata"
  | "timeExpansionChoice"
>;

export interface InterpretationValues {
  readonly soundFormatSampleRate: number;
  readonly timeExpansionFactor: number;
}

export interface MetadataStripTexts {
  readonly fileLabel: string;
  /** Rate, sample size, duration and channels; null while the document has no channel. */
  readonly facts: readonly string[] | null;
  /** Where the time-expansion factor behind the rate came from; null without facts. */
  readonly factsTooltip: string | null;
}

const DEFAULT_BITS_PER_SAMPLE = 16;

export function channelDescription(count: number, t: Localization["t"]): string {
  if (count === 1) return t("workspace.channel.mono");
  if (count === 2) return t("workspace.channel.stereo");
  return t("workspace.channel.multiple", { channels: count });
}

/**
 * The strip shows the recording as it sounded: the interpreted rate, and the duration at that
 * rate (the stored duration scaled by the declared rate over the interpreted one).
 */
export function metadataStripTexts(
  document: DocumentFacts,
  interpretation: InterpretationValues,
  localization: Localization,
): MetadataStripTexts {
  const { t, locale } = localization;
  const fileLabel =
    document.activeFile === null
      ? t("workspace.noFile")
      : `${document.activeFile.name}${document.isDirty ? " *" : ""}`;
  const channelCount = document.channels.length;
  if (channelCount === 0) return { fileLabel, facts: null, factsTooltip: null };
  const rate = interpretedSampleRate(
    interpretation.soundFormatSampleRate,
    interpretation.timeExpansionFactor,
  );
  const shownDuration = rate > 0 ? (document.duration * document.sampleRate) / rate : 0;
  const expansion = timeExpansionInForce(
    document.timeExpansionChoice,
    interpretation.timeExpansionFactor,
  );
  return {
    fileLabel,
    factsTooltip: t(timeExpansionSourceKey(expansion.source), {
      factor: formatGroupedNumber(expansion.factor, locale),
    }),
    facts: [
      `${formatGroupedNumber(rate, locale)} Hz`,
      `${document.wavMetadata?.bitsPerSample ?? DEFAULT_BITS_PER_SAMPLE} bits`,
      `${shownDuration.toFixed(2)} s`,
      channelDescription(channelCount, t),
    ],
  };
}

export interface PropertyRow {
  readonly label: string;
  readonly value: string;
  /** A map of the place the row names, opened only when asked. */
  readonly mapUrl?: string;
}

export interface FilePropertiesSections {
  readonly file: readonly PropertyRow[];
  readonly audio: readonly PropertyRow[];
  /** GUANO fields and INFO texts; empty when the file carries none. */
  readonly recorder: readonly PropertyRow[];
}

function recorderRow(row: RecorderMetadataRow, t: Localization["t"]): PropertyRow {
  const label = row.label.kind === "translated" ? t(row.label.key) : row.label.text;
  return row.mapUrl === null
    ? { label, value: row.value }
    : { label, value: row.value, mapUrl: row.mapUrl };
}

function isTranslationKey(text: string): text is TranslationKey {
  return Object.hasOwn(en, text);
}

/** A record built for a document never saved carries keys; one from disk carries plain text. */
function recordText(text: string, t: Localization["t"]): string {
  return isTranslationKey(text) ? t(text) : text;
}

export function filePropertiesSections(
  record: FileProperties,
  document: Pick<
    AudioDocumentState,
    "channels" | "sampleRate" | "wavMetadata" | "recorderMetadata"
  >,
  localization: Localization,
): FilePropertiesSections {
  const { t, locale } = localization;
  const metadata = document.wavMetadata;
  const unavailable = t("common.unavailable");
  const channels = metadata?.channels ?? document.channels.length;
  const byteRate = metadata?.byteRate ?? document.sampleRate * document.channels.length * 2;
  const declared =
    metadata !== null && metadata.sampleRate !== document.sampleRate
      ? t("modal.fileProperties.sampleRateOverride", {
          declared: formatGroupedNumber(metadata.sampleRate, locale),
        })
      : "";
  const row = (key: TranslationKey, value: string): PropertyRow => ({ label: t(key), value });
  return {
    file: [
      row("modal.fileProperties.name", record.name),
      row(
        "modal.fileProperties.itemType",
        record.itemType === "wav"
          ? t("modal.fileProperties.wavItemType")
          : recordText(record.itemType, t),
      ),
      row("modal.fileProperties.location", recordText(record.location, t)),
      row("modal.fileProperties.createdAt", formatTimestamp(record.createdAt, locale, unavailable)),
      row(
        "modal.fileProperties.modifiedAt",
        formatTimestamp(record.modifiedAt, locale, unavailable),
      ),
      row("modal.fileProperties.size", formatByteSize(record.size, locale)),
    ],
    audio: [
      row(
        "modal.fileProperties.bitrate",
        `${formatGroupedNumber((byteRate * 8) / 1000, locale)} kbit/s`,
      ),
      row("modal.fileProperties.channels", String(channels)),
      row(
        "modal.fileProperties.sampleRate",
        `${formatGroupedNumber(document.sampleRate, locale)} Hz${declared}`,
      ),
      row(
        "modal.fileProperties.sampleSize",
        `${metadata?.bitsPerSample ?? DEFAULT_BITS_PER_SAMPLE} bits`,
      ),
    ],
    recorder:
      document.recorderMetadata === null
        ? []
        : recorderMetadataRows(document.recorderMetadata).map((each) => recorderRow(each, t)),
  };
}
