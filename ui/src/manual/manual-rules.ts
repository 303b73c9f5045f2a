// The manual pages' small decisions as pure functions: the theme a page starts with, the page the
// language chooser sends to, which section is being read, and which links leave the application.
// No DOM here; the page scripts read the address, the storage and the layout and pass them in.

export type ManualTheme = "auto" | "light" | "dark";

function isManualTheme(value: unknown): value is ManualTheme {
  return value === "auto" || value === "light" || value === "dark";
}

/** The address's "theme" parameter, else the stored theme, else "auto"; unknown values are skipped. */
export function startingTheme(search: string, stored: string | null): ManualTheme {
  const fromAddress = new URLSearchParams(search).get("theme");
  if (isManualTheme(fromAddress)) return fromAddress;
  return isManualTheme(stored) ? stored : "auto";
}

/** A "theme-changed" payload the page accepts, else null. */
export function announcedTheme(payload: unknown): ManualTheme | null {
  return isManualTheme(payload) ? payload : null;
}

export function isDark(theme: ManualTheme, desktopPrefersDark: boolean): boolean {
  return theme === "dark" || (theme === "auto" && desktopPrefersDark);
}

/** The language page the chooser replaces itself with, keeping the fragment. */
export function chosenManualPage(storedLanguage: string | null, hash: string): string {
  const language = storedLanguage === "fr" ? "fr" : "en";
  return `${language}/index.html${hash}`;
}

/**
 * The section being read: the last heading whose top has entered the band from 10 % to 20 % of
 * the window's height. Tops are measured from the window's top, in page order. Before the first
 * heading reaches the band there is none.
 */
export function currentSection(
  headings: readonly { readonly id: string; readonly top: number }[],
  windowHeight: number,
): string | null {
  const bandEnd = windowHeight * 0.2;
  let current: string | null = null;
  for (const heading of headings) {
    if (heading.top <= bandEnd) current = heading.id;
  }
  return current;
}

/** Web addresses, secure or not, are opened in the system browser. */
export function isExternalLink(href: string): boolean {
  return /^https?:\/\//i.test(href.trim());
}
