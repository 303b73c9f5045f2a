// The script of each manual page: the theme (address, storage, desktop preference and the
// application's "theme-changed" event), the navigation link of the section being read, and web
// links handed to the system browser. The page's text and formulas are static; nothing is fetched.

// Only the Latin subsets: the manual is written in English and French.
import "@fontsource/inter/latin-400.css";
import "@fontsource/inter/latin-400-italic.css";
import "@fontsource/inter/latin-600.css";
import "@fontsource/inter/latin-700.css";
import "@fontsource/inter/latin-ext-400.css";
import "@fontsource/jetbrains-mono/latin-400.css";
import "./manual.css";
import { listenEvent } from "../platform/events";
import { invokeCommand } from "../platform/invoke";
import { STORAGE_KEYS } from "../storage/key-value-storage";
import {
  announcedTheme,
  currentSection,
  isDark,
  isExternalLink,
  startingTheme,
  type ManualTheme,
} from "./manual-rules";

function storedTheme(): string | null {
  try {
    return window.localStorage.getItem(STORAGE_KEYS.theme);
  } catch {
    return null;
  }
}

function followTheme(): void {
  const desktop = window.matchMedia("(prefers-color-scheme: dark)");
  let theme: ManualTheme = startingTheme(window.location.search, storedTheme());
  const apply = () =>
    document.documentElement.classList.toggle("dark-theme", isDark(theme, desktop.matches));
  apply();
  desktop.addEventListener("change", apply);
  if (window.__veloran === undefined) return;
  try {
    listenEvent<unknown>("theme-changed", (event) => {
      const announced = announcedTheme(event.payload);
      if (announced === null) return;
      theme = announced;
      apply();
    });
  } catch (error) {
    console.error("Unable to listen for documentation theme changes.", error);
  }
}

function highlightSectionWhileScrolling(): void {
  const links = new Map<string, HTMLAnchorElement>();
  for (const link of document.querySelectorAll<HTMLAnchorElement>("nav a[href^='#']")) {
    links.set(decodeURIComponent(link.hash.slice(1)), link);
  }
  const headings = [...document.querySelectorAll<HTMLElement>("main [id]")].filter((element) =>
    links.has(element.id),
  );
  let shown: string | null = null;
  const update = () => {
    const current = currentSection(
      headings.map((heading) => ({ id: heading.id, top: heading.getBoundingClientRect().top })),
      window.innerHeight,
    );
    if (current === shown) return;
    if (shown !== null) links.get(shown)?.removeAttribute("aria-current");
    if (current !== null) links.get(current)?.setAttribute("aria-current", "location");
    shown = current;
  };
  let pending = false;
  const schedule = () => {
    if (pending) return;
    pending = true;
    window.requestAnimationFrame(() => {
      pending = false;
      update();
    });
  };
  window.addEventListener("scroll", schedule, { passive: true });
  window.addEventListener("resize", schedule);
  update();
}

function openWebLinksOutside(): void {
  document.addEventListener("click", (event) => {
    const target = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!(target instanceof HTMLAnchorElement)) return;
    const href = target.getAttribute("href") ?? "";
    // Outside the application such links stay ordinary links.
    if (!isExternalLink(href) || window.__veloran === undefined) return;
    event.preventDefault();
    invokeCommand("open_external_url", { url: href }).catch((error: unknown) => {
      console.error("Unable to open external link.", error);
      window.open(href, "_blank", "noopener,noreferrer");
    });
  });
}

followTheme();
highlightSectionWhileScrolling();
openWebLinksOutside();
