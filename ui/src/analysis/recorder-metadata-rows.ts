// The "Recorder metadata" rows of the file properties window, from a file's GUANO fields and
// INFO texts: known fields under translated labels in a fixed order, then every other field as
// it stands. It draws nothing and opens nothing; a location row only carries its map address.

import type { TranslationKey } from "../i18n/en";
import type { GuanoField, RecorderMetadata } from "../platform/recorder-metadata";

export type RowLabel =
  | { readonly kind: "translated"; readonly key: TranslationKey }
  | { readonly kind: "asWritten"; readonly text: string };

export interface RecorderMetadataRow {
  readonly label: RowLabel;
  readonly value: string;
  /** An https map address for a valid location, opened only when the user asks. */
  readonly mapUrl: string | null;
}

/** GUANO keys shown under their own label, in the order the window lists them. */
const knownGuanoKeys: ReadonlyArray<readonly [string, TranslationKey]> = [
  ["Timestamp", "recorder.timestamp"],
  ["Loc Position", "recorder.location"],
  ["Make", "recorder.make"],
  ["Model", "recorder.model"],
  ["Serial", "recorder.serial"],
  ["Temperature Ext", "recorder.temperature"],
  ["Species Auto ID", "recorder.speciesAuto"],
  ["Species Manual ID", "recorder.speciesManual"],
];

const knownInfoIds: Readonly<Record<string, TranslationKey>> = {
  INAM: "recorder.info.title",
  IART: "recorder.info.artist",
  ICMT: "recorder.info.comment",
  ICRD: "recorder.info.created",
  ISFT: "recorder.info.software",
};

const decimal = /^[+-]?(\d+(\.\d*)?|\.\d+)$/;

/** Latitude and longitude in decimal degrees, "lat lon" as GUANO writes them, or null. */
export function parseLocation(text: string): { latitude: number; longitude: number } | null {
  const parts = text.trim().split(/[\s,]+/);
  if (parts.length !== 2 || !parts.every((part) => decimal.test(part))) return null;
  const [latitude, longitude] = parts.map(Number);
  if (Math.abs(latitude) > 90 || Math.abs(longitude) > 180) return null;
  return { latitude, longitude };
}

/** Degrees to a millionth (about 10 cm), in plain decimals: String() would write 1e-7. */
function degreesText(degrees: number): string {
  return degrees
    .toFixed(6)
    .replace(/\.?0+$/, "")
    .replace(/^-0$/, "0");
}

/** Built from the parsed numbers only, so nothing in the file can change the address. */
export function openStreetMapUrl(latitude: number, longitude: number): string {
  const lat = degreesText(latitude);
  const lon = degreesText(longitude);
  return `https://www.openstreetmap.org/?mlat=${lat}&mlon=${lon}#map=15/${lat}/${lon}`;
}

function knownRow(key: TranslationKey, field: GuanoField): RecorderMetadataRow {
  const label: RowLabel = { kind: "translated", key };
  if (key === "recorder.location") {
    const location = parseLocation(field.value);
    const mapUrl = location && openStreetMapUrl(location.latitude, location.longitude);
    return { label, value: field.value, mapUrl };
  }
  if (key === "recorder.temperature" && decimal.test(field.value)) {
    return { label, value: `${field.value} °C`, mapUrl: null };
  }
  return { label, value: field.value, mapUrl: null };
}

/** Every field once: known ones first in their order, then the rest in file order. */
export function recorderMetadataRows(metadata: RecorderMetadata): RecorderMetadataRow[] {
  const rows: RecorderMetadataRow[] = [];
  const shown = new Set<GuanoField>();
  for (const [guanoKey, labelKey] of knownGuanoKeys) {
    const field = metadata.guano.find((candidate) => candidate.key === guanoKey);
    if (field === undefined) continue;
    rows.push(knownRow(labelKey, field));
    shown.add(field);
  }
  // A repeated known key is listed again under its key as written.
  for (const field of metadata.guano) {
    if (shown.has(field)) continue;
    rows.push({ label: { kind: "asWritten", text: field.key }, value: field.value, mapUrl: null });
  }
  for (const { id, text } of metadata.info) {
    const key = knownInfoIds[id];
    const label: RowLabel =
      key === undefined ? { kind: "asWritten", text: id } : { kind: "translated", key };
    rows.push({ label, value: text, mapUrl: null });
  }
  return rows;
}
