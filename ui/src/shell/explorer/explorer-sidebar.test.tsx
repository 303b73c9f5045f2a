import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { memoryStorage } from "../../storage/memory-storage";
import { ExplorerStore } from "../../document/explorer/explorer-store";
import { directory, file, NIGHT } from "../../document/explorer/explorer-test-support";
import { LocalizationProvider } from "../../i18n/localization-context";
import type { Language } from "../../i18n/translate";
import { ExplorerSidebar } from "./explorer-sidebar";

const NO_OPERATIONS = {
  chooseFolder: async () => undefined,
  closeDirectory: async () => undefined,
  openFile: () => undefined,
};

function render(store: ExplorerStore, language: Language = "en") {
  return renderToStaticMarkup(
    <LocalizationProvider language={language}>
      <ExplorerSidebar explorer={store} />
    </LocalizationProvider>,
  );
}

function panel(setUp: (store: ExplorerStore) => void = () => undefined) {
  const store = new ExplorerStore(NO_OPERATIONS, memoryStorage());
  store.setCollapsed(false);
  setUp(store);
  return store;
}

/**
 * The tree items as "level name [expanded] [current]", in page order; the name is what a screen
 * reader reads: the label when there is one, else the visible name.
 */
function items(markup: string): string[] {
  const found = markup.matchAll(
    /<div([^>]*role="treeitem"[^>]*)>.*?<span class="explorer-name">([^<]*)<\/span>/g,
  );
  return [...found].map(([, tag, text]) => {
    const attribute = (name: string) => new RegExp(` ${name}="([^"]*)"`).exec(tag)?.[1];
    return [
      attribute("aria-level"),
      attribute("aria-label") ?? text,
      attribute("aria-expanded"),
      attribute("aria-current") === "true" ? "current" : undefined,
    ]
      .filter((part) => part !== undefined)
      .join(" ");
  });
}

describe("explorer sidebar", () => {
  it("shows only the expand button while collapsed", () => {
    const markup = render(new ExplorerStore(NO_OPERATIONS, memoryStorage()), "fr");
    expect(markup).toContain('aria-label="Afficher l&#x27;explorateur"');
    expect(markup).not.toContain('role="tree"');
    expect(markup).not.toContain('role="separator"');
  });

  it.each([
    ["without a tree", panel(), "Open a folder to display its audio hierarchy."],
    [
      "with nothing matching",
      panel((store) => {
        store.setTree(NIGHT);
        store.setSearchText("zzz");
      }),
      "No WAV file matches this search.",
    ],
  ])("says so %s", (_name, store, message) => {
    const markup = render(store);
    expect(markup).toContain(message);
    expect(markup).not.toContain('role="treeitem"');
  });

  it("disables closing and searching without a tree, and names the missing directory", () => {
    const markup = render(panel(), "fr");
    expect(markup).toMatch(
      /<button[^>]*aria-label="Fermer le répertoire en cours"[^>]*disabled=""/,
    );
    expect(markup).toMatch(
      /<input[^>]*aria-label="Filtrer les fichiers du répertoire"[^>]*disabled=""/,
    );
    expect(markup).toContain("Aucun répertoire sélectionné");
  });

  it("draws directories with their state and counts and marks the open file", () => {
    const store = panel((explorer) => {
      explorer.setTree(NIGHT);
      explorer.setActivePath("/night/site-a/Écho_02.wav");
    });
    const markup = render(store);
    expect(items(markup)).toEqual([
      "1 night, 4 true",
      "2 site-a, 2 true",
      "3 bat_001.wav",
      "3 Écho_02.wav current",
      "2 site-b, 1 true",
      "3 deep, 1 true",
      "4 noise.wav",
      "2 BAT_top.WAV",
      "2 wind.wav",
    ]);
    expect(markup).toContain(">/night<");
    expect(markup).toContain('style="width:260px"');
  });

  it("counts the children left by the search and marks no file outside the tree", () => {
    const store = panel((explorer) => {
      explorer.setTree(NIGHT);
      explorer.setActivePath("/elsewhere/bat_001.wav");
      explorer.setSearchText("bat");
    });
    expect(items(render(store))).toEqual([
      "1 night, 2 true",
      "2 site-a, 1 true",
      "3 bat_001.wav",
      "2 BAT_top.WAV",
    ]);
  });

  it("builds only the rows in view and eight beyond them", () => {
    const many = directory(
      "/many",
      Array.from({ length: 500 }, (_, i) => file(`/many/f${String(i).padStart(3, "0")}.wav`)),
    );
    const store = panel((explorer) => {
      explorer.setTree(many);
      explorer.setPanelHeight(26 * 20);
      explorer.setScrollTop(26 * 100);
    });
    const shown = items(render(store));
    // Rows 92 to 127: the root is row 0, so the files f091 to f126.
    expect(shown).toHaveLength(36);
    expect(shown[0]).toBe("2 f091.wav");
    expect(shown.at(-1)).toBe("2 f126.wav");
  });
});
