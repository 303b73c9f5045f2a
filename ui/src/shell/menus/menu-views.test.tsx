import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { LocalizationProvider } from "../../i18n/localization-context";
import type { Language } from "../../i18n/translate";
import { INITIAL_CURSOR_STATE } from "../../interaction/cursors/cursor-state";
import { idleCursorStore } from "../../interaction/cursors/cursor-test-support";
import { GraphContextMenu } from "./context-menu-view";
import { MenuBarStore } from "./menu-bar-store";
import type { MenuCommand } from "./menu-commands";
import type { CommandId, MenuFacts } from "./menu-enabling";
import { MenuBar } from "./menu-bar-view";
import type { MenuName, SubmenuName } from "./menu-state";

const STEREO: MenuFacts = {
  activeFile: true,
  hasSamples: true,
  channelCount: 2,
  selection: false,
  anySelectionMark: false,
  clipboardLength: 0,
  undoCount: 0,
  activeIndex: -1,
  fileCount: 0,
  dirty: false,
  leftShown: true,
  rightShown: false,
};
const RUNS: MenuCommand = { run: () => undefined, closing: "after" };
const PLAYBACK = {
  subscribe: () => () => undefined,
  getSnapshot: () => ({ playbackRate: 0.1 }),
  setPlaybackRate: () => undefined,
};
const SETTINGS = {
  applyAudioInterpretationPreset: () => undefined,
  setLanguagePreference: () => undefined,
};

/** Each menu item of the markup as its name, whether it is enabled and the hint it shows. */
function rows(markup: string): Map<string, { enabled: boolean; hint: string }> {
  const found = new Map<string, { enabled: boolean; hint: string }>();
  for (const match of markup.matchAll(/<button([^>]*role="menuitem[^>]*)>(.*?)<\/button>/g)) {
    const name = /aria-label="([^"]*)"/.exec(match[1])?.[1];
    if (name === undefined) continue;
    const hint = /class="menu-hint">(.*?)<\/span>/.exec(match[2])?.[1] ?? "";
    found.set(name, { enabled: !match[1].includes("disabled"), hint });
  }
  return found;
}

function menuBarMarkup(
  language: Language,
  open: MenuName,
  commands: Partial<Record<CommandId, MenuCommand>>,
  submenu?: SubmenuName,
) {
  const store = new MenuBarStore();
  store.dispatch({ type: "click-label", menu: open });
  if (submenu !== undefined) store.dispatch({ type: "toggle-submenu", submenu });
  return renderToStaticMarkup(
    <LocalizationProvider language={language}>
      <MenuBar menus={{ store, commands, playback: PLAYBACK }} facts={STEREO} settings={SETTINGS} />
    </LocalizationProvider>,
  );
}

function menuBar(
  language: Language,
  open: MenuName,
  commands: Partial<Record<CommandId, MenuCommand>>,
) {
  return rows(menuBarMarkup(language, open, commands));
}

describe("menu bar rows", () => {
  it.each<[Language, MenuName, string, string]>([
    ["fr", "file", "Fermer la séquence", "Échap"],
    ["fr", "edit", "Supprimer", "Suppr"],
    ["fr", "graphs", "Afficher le canal droit", "Ctrl+Maj+R"],
    ["en", "graphs", "Show Right channel", "Ctrl+Shift+R"],
    ["fr", "sounds", "Lire la séquence", "Espace"],
    ["fr", "file", "Ouvrir...", "Ctrl+O"],
  ])("%s %s: %s shows the hint %s", (language, open, label, hint) => {
    expect(menuBar(language, open, {}).get(label)?.hint).toBe(hint);
  });

  it("offers an item only once its operation exists", () => {
    const shown = menuBar("en", "graphs", { "menu.graphs.rightChannel": RUNS });
    expect(shown.get("Show Right channel")).toEqual({ enabled: true, hint: "Ctrl+Shift+R" });
    expect(shown.get("Show Power Spectrum")?.enabled).toBe(false);
  });
});

describe("submenus", () => {
  it.each<[MenuName, SubmenuName, string]>([
    ["sounds", "rate", "1/10"],
    ["settings", "language", "English"],
  ])("%s > %s marks the value in force (%s)", (open, submenu, current) => {
    const markup = menuBarMarkup("en", open, {}, submenu);
    const checked = [...markup.matchAll(/<button([^>]*)>/g)]
      .filter((match) => match[1].includes('aria-checked="true"'))
      .map((match) => /aria-label="([^"]*)"/.exec(match[1])?.[1]);
    expect(checked).toEqual([current]);
  });
});

describe("graph context menu", () => {
  const every: Partial<Record<CommandId, MenuCommand>> = {
    "context.leftChannel": RUNS,
    "context.rightChannel": RUNS,
    "context.selectionCursor": RUNS,
  };

  function contextMenu(facts: MenuFacts, open: boolean) {
    const cursors = idleCursorStore({
      ...INITIAL_CURSOR_STATE,
      contextMenu: open ? { x: 5000, y: 5000, graph: "spectrogram", channel: 0 } : null,
    });
    return renderToStaticMarkup(
      <LocalizationProvider language="en">
        <GraphContextMenu
          cursors={cursors}
          facts={facts}
          commands={every}
          windowSize={{ width: 800, height: 600 }}
        />
      </LocalizationProvider>,
    );
  }

  it("is drawn only while the cursors ask for it", () => {
    expect(contextMenu(STEREO, false)).toBe("");
  });

  it("names the channel items by what they would do and never hides the only channel", () => {
    const shown = rows(contextMenu(STEREO, true));
    expect(shown.get("Hide left channel")?.enabled).toBe(false);
    expect(shown.get("Show right channel")?.enabled).toBe(true);
    expect(shown.get("Selection cursor")?.enabled).toBe(true);
  });

  it("offers no channel items for a mono file", () => {
    const shown = rows(contextMenu({ ...STEREO, channelCount: 1 }, true));
    expect([...shown.keys()].filter((name) => name.includes("channel"))).toEqual([]);
  });
});
