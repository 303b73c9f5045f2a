// Formatters that turn times, frequencies, numbers, dates and byte counts into display text, and
// localise shortcut labels. They convert nothing between time scales: callers pass shown values.

import type { Language } from "./translate";

/** Minutes and seconds with a decimal point: "01:15.500", or five decimals when precise. */
export function formatClock(seconds: number, precise = false): string {
  if (!Number.isFinite(seconds)) {
    return "00:00.000";
  }
  const decimals = precise ? 5 : 3;
  const unitsPerSecond = 10 ** decimals;
  // Rounding to the shown precision before splitting lets 59.9999 s read 01:00.000, not 00:60.000.
  const units = Math.round(seconds * unitsPerSecond);
  const minutes = Math.floor(units / (60 * unitsPerSecond));
  const rest = (units - minutes * 60 * unitsPerSecond) / unitsPerSecond;
  const restText = rest.toFixed(decimals).padStart(decimals + 3, "0");
  return `${String(minutes).padStart(2, "0")}:${restText}`;
}

/** "45.00 kHz" from 1000 Hz up, else whole hertz; "—" when there is no value. */
export function formatFrequency(hertz: number | null | undefined): string {
  if (hertz === null || hertz === undefined || !Number.isFinite(hertz)) {
    return "—";
  }
  if (hertz >= 1000) {
    return `${(hertz / 1000).toFixed(2)} kHz`;
  }
  return `${Math.round(hertz)} Hz`;
}

export interface FractionDigits {
  minimumFractionDigits?: number;
  maximumFractionDigits?: number;
}

/** The locale's decimal format with every digit-group separator turned into a plain space. */
export function formatGroupedNumber(
  value: number,
  locale = "fr-FR",
  fractionDigits: FractionDigits = {},
): string {
  const minimumFractionDigits = fractionDigits.minimumFractionDigits ?? 0;
  const maximumFractionDigits =
    fractionDigits.maximumFractionDigits ?? Math.max(3, minimumFractionDigits);
  const format = new Intl.NumberFormat(locale, {
    useGrouping: true,
    minimumFractionDigits,
    maximumFractionDigits,
  });
  return format
    .formatToParts(value)
    .map((part) => (part.type === "group" ? " " : part.value))
    .join("");
}

/** Local date and time with seconds in the locale's short form; `unavailable` without a value. */
export function formatTimestamp(
  secondsSinceEpoch: number | null | undefined,
  locale: string,
  unavailable: string,
): string {
  if (
    secondsSinceEpoch === null ||
    secondsSinceEpoch === undefined ||
    !Number.isFinite(secondsSinceEpoch)
  ) {
    return unavailable;
  }
  return new Date(secondsSinceEpoch * 1000).toLocaleString(locale);
}

const KIB = 1024;
const MIB = KIB * 1024;
const GIB = MIB * 1024;

/** Bytes as "44 B", "1.0 KB", "4.8 MB" or "1.50 GB"; French units for any "fr" locale. */
export function formatByteSize(bytes: number, locale: string): string {
  const french = locale.toLowerCase().startsWith("fr");
  const units = french ? ["octets", "Ko", "Mo", "Go"] : ["B", "KB", "MB", "GB"];
  const scaled = (divisor: number, decimals: number) =>
    formatGroupedNumber(bytes / divisor, locale, {
      minimumFractionDigits: decimals,
      maximumFractionDigits: decimals,
    });
  if (bytes < KIB) {
    return `${Math.round(bytes)} ${units[0]}`;
  }
  if (bytes < MIB) {
    return `${scaled(KIB, 1)} ${units[1]}`;
  }
  if (bytes < GIB) {
    return `${scaled(MIB, 1)} ${units[2]}`;
  }
  return `${scaled(GIB, 2)} ${units[3]}`;
}

const keyNames: Readonly<Record<string, Readonly<Record<Language, string>>>> = {
  Delete: { fr: "Suppr", en: "Delete" },
  Escape: { fr: "Échap", en: "Escape" },
  Shift: { fr: "Maj", en: "Shift" },
  Space: { fr: "Espace", en: "Space" },
};

/** Rewrites a label such as "Ctrl + Shift + T" with the language's key names and the joiner. */
export function localizeKeyLabel(label: string, language: Language, joiner = " + "): string {
  return label
    .split(/\s*\+\s*/)
    .map((part) => (Object.hasOwn(keyNames, part) ? keyNames[part][language] : part))
    .join(joiner);
}
