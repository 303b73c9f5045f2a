// Text lookup by key in the French or English table, with English as the fallback, and the
// languages with their formatting locales. Which language a window uses is decided elsewhere.

import { en, type TranslationKey } from "./en";
import { fr } from "./fr";

export type Language = "fr" | "en";
export type Locale = "fr-FR" | "en-US";

/** Values that fill `{name}` placeholders, written in their plain text form. */
export type TranslationParameters = Readonly<Record<string, string | number>>;

export const LANGUAGES: readonly Language[] = ["fr", "en"];

const tables: Readonly<Record<Language, Partial<Record<TranslationKey, string>>>> = { fr, en };

export function isLanguage(value: unknown): value is Language {
  return value === "fr" || value === "en";
}

/** Any value other than "fr" counts as English. */
export function normalizeLanguage(value: unknown): Language {
  return value === "fr" ? "fr" : "en";
}

export function localeOf(language: Language): Locale {
  return language === "fr" ? "fr-FR" : "en-US";
}

const placeholderPattern = /\{([A-Za-z0-9_]+)\}/g;

export function fillPlaceholders(text: string, parameters?: TranslationParameters): string {
  if (parameters === undefined) {
    return text;
  }
  return text.replace(placeholderPattern, (placeholder, name: string) =>
    Object.hasOwn(parameters, name) ? String(parameters[name]) : placeholder,
  );
}

export function translate(
  language: string,
  key: TranslationKey,
  parameters?: TranslationParameters,
): string {
  const text = tables[normalizeLanguage(language)][key] ?? en[key];
  return fillPlaceholders(text, parameters);
}
