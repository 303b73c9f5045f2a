// The language, locale and text lookup that every view of a window reads, provided once per page.
// The provider also marks the page's root element with the language; it does not choose it.

import { createContext, useContext, useEffect, useMemo, type ReactNode } from "react";
import type { TranslationKey } from "./en";
import {
  localeOf,
  translate,
  type Language,
  type Locale,
  type TranslationParameters,
} from "./translate";

export interface Localization {
  language: Language;
  locale: Locale;
  t: (key: TranslationKey, parameters?: TranslationParameters) => string;
}

export function createLocalization(language: Language): Localization {
  return {
    language,
    locale: localeOf(language),
    t: (key, parameters) => translate(language, key, parameters),
  };
}

// Code rendered outside any provider speaks English.
export const LocalizationContext = createContext<Localization>(createLocalization("en"));

export function LocalizationProvider(props: { language: Language; children?: ReactNode }) {
  const { language, children } = props;
  const localization = useMemo(() => createLocalization(language), [language]);
  useEffect(() => {
    document.documentElement.lang = language;
  }, [language]);
  return (
    <LocalizationContext.Provider value={localization}>{children}</LocalizationContext.Provider>
  );
}

export function useLocalization(): Localization {
  return useContext(LocalizationContext);
}
