// The menu bar at the top of the main window: seven menus, their dropdowns and submenus, the
// covering layer that closes them, and the keys of an open menu. Enabling and actions come in
// as data; the bar decides only how menus open, close and take the focus.

import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { localizeKeyLabel } from "../../i18n/formatters";
import { useLocalization } from "../../i18n/localization-context";
import type { Language } from "../../i18n/translate";
import { AUDIO_INTERPRETATION_PRESETS, type SettingsStore } from "../settings/settings-store";
import type { MenuBarStore } from "./menu-bar-store";
import type { MenuCommand } from "./menu-commands";
import { isEnabled, type CommandId, type MenuFacts } from "./menu-enabling";
import {
  MENU_LABELS,
  MENUS,
  PLAYBACK_RATES,
  playbackRateLabel,
  type MenuEntry,
} from "./menu-items";
import { MenuRow, MenuSeparator } from "./menu-entry-view";
import { contextMenuKey, MENU_NAMES, menuKey, type MenuName, type SubmenuName } from "./menu-state";
import "./menus.css";

export interface MenuSurface {
  readonly store: MenuBarStore;
  readonly commands: Partial<Record<CommandId, MenuCommand>>;
  /** The playback rate the "Playback rate" submenu shows and sets. */
  readonly playback: {
    subscribe(listener: () => void): () => void;
    getSnapshot(): { readonly playbackRate: number };
    setPlaybackRate(rate: number): void;
  };
}

const LANGUAGES: readonly {
  value: Language;
  key: "settings.language.fr" | "settings.language.en";
}[] = [
  { value: "fr", key: "settings.language.fr" },
  { value: "en", key: "settings.language.en" },
];

interface SubmenuChoice {
  readonly key: string;
  readonly label: string;
  readonly checked?: boolean;
  action(): void;
}

export function entryEnabled(
  entry: MenuEntry,
  facts: MenuFacts,
  commands: MenuSurface["commands"],
): boolean {
  if (entry.kind === "separator") return false;
  const built = entry.submenu !== undefined || commands[entry.id] !== undefined;
  return built && isEnabled(entry.id, facts);
}

export function MenuBar(props: {
  menus: MenuSurface;
  facts: MenuFacts;
  settings: Pick<SettingsStore, "applyAudioInterpretationPreset" | "setLanguagePreference">;
}) {
  const { menus, facts, settings } = props;
  const { store, commands } = menus;
  const { t, language } = useLocalization();
  const state = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
  const readRate = () => menus.playback.getSnapshot().playbackRate;
  const playbackRate = useSyncExternalStore(menus.playback.subscribe, readRate, readRate);

  // Where the focus was before a menu opened, given back when it closes.
  const focusBefore = useRef<Element | null>(null);
  const wasOpen = useRef(false);
  useEffect(() => {
    const open = state.open !== null;
    if (wasOpen.current && !open && focusBefore.current instanceof HTMLElement) {
      if (focusBefore.current.isConnected) focusBefore.current.focus();
      focusBefore.current = null;
    }
    wasOpen.current = open;
  }, [state.open]);

  const submenuChoices = (submenu: SubmenuName): readonly SubmenuChoice[] => {
    switch (submenu) {
      case "rate":
        return PLAYBACK_RATES.map((rate) => ({
          key: String(rate),
          label: playbackRateLabel(rate),
          checked: rate === playbackRate,
          action: () => menus.playback.setPlaybackRate(rate),
        }));
      case "quick-settings":
        return AUDIO_INTERPRETATION_PRESETS.map((preset) => ({
          key: preset.value,
          label: t(preset.labelKey),
          action: () => settings.applyAudioInterpretationPreset(preset.value),
        }));
      case "language":
        return LANGUAGES.map((choice) => ({
          key: choice.value,
          label: t(choice.key),
          checked: choice.value === language,
          action: () => settings.setLanguagePreference(choice.value),
        }));
    }
  };

  const chooseInSubmenu = (choice: SubmenuChoice) => {
    choice.action();
    store.close();
  };

  // The keyboard focus inside the open submenu; it counts only for the submenu it was set in.
  const [submenuFocus, setSubmenuFocus] = useState<{ submenu: SubmenuName; index: number }>({
    submenu: "rate",
    index: -1,
  });
  const subFocus = submenuFocus.submenu === state.submenu ? submenuFocus.index : -1;

  const openSubmenuFromKey = (submenu: SubmenuName) => {
    if (state.submenu !== submenu) store.dispatch({ type: "toggle-submenu", submenu });
    setSubmenuFocus({ submenu, index: 0 });
  };

  /** Keys inside an open submenu; ArrowLeft and Escape close it and keep the menu. */
  const submenuKey = (submenu: SubmenuName, key: string): boolean => {
    const choices = submenuChoices(submenu);
    const result = contextMenuKey(
      subFocus,
      key === "ArrowLeft" ? "Escape" : key,
      choices.map(() => true),
    );
    switch (result.kind) {
      case "ignored":
        return false;
      case "close":
        store.dispatch({ type: "toggle-submenu", submenu });
        return true;
      case "focus":
        setSubmenuFocus({ submenu, index: result.index });
        return true;
      case "run":
        chooseInSubmenu(choices[result.index]);
        return true;
    }
  };

  const run = (id: CommandId) => {
    const command = commands[id];
    if (command === undefined) return;
    command.run();
    if (command.closing === "after") store.close();
  };

  const choose = (entry: MenuEntry) => {
    if (entry.kind === "separator" || !entryEnabled(entry, facts, commands)) return;
    if (entry.submenu !== undefined)
      store.dispatch({ type: "toggle-submenu", submenu: entry.submenu });
    else run(entry.id);
  };

  // While a menu is open it takes its keys before the window's own bindings, wherever the focus
  // is: Escape closes the menu rather than the sequence.
  // Installed again on every render, so it always reads the state just drawn.
  useEffect(() => {
    const open = state.open;
    if (open === null) return;
    const onKeyDown = (event: KeyboardEvent) => {
      const entries = MENUS[open];
      const consume = () => {
        event.preventDefault();
        event.stopPropagation();
      };
      if (state.submenu !== null && submenuKey(state.submenu, event.key)) {
        consume();
        return;
      }
      const focused = entries[state.focus] as MenuEntry | undefined;
      if (event.key === "ArrowRight" && focused?.kind === "item" && focused.submenu !== undefined) {
        consume();
        openSubmenuFromKey(focused.submenu);
        return;
      }
      const result = menuKey(
        state,
        event.key,
        entries.map((entry) => entryEnabled(entry, facts, commands)),
      );
      if (result.kind === "ignored") return;
      consume();
      if (result.kind === "moved") {
        store.set(result.state);
        return;
      }
      const chosen = entries[result.index];
      if (chosen.kind === "item" && chosen.submenu !== undefined)
        openSubmenuFromKey(chosen.submenu);
      else choose(chosen);
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => window.removeEventListener("keydown", onKeyDown, { capture: true });
  });

  const rememberFocus = () => {
    if (state.open === null) focusBefore.current = document.activeElement;
  };

  // From a focused label, Enter, Space or ArrowDown opens its menu on its first enabled item.
  const openFromKey = (name: MenuName, key: string): boolean => {
    if (state.open !== null || !["Enter", " ", "ArrowDown"].includes(key)) return false;
    rememberFocus();
    const opened = { open: name, submenu: null, focus: -1 } as const;
    const first = menuKey(
      opened,
      "ArrowDown",
      MENUS[name].map((entry) => entryEnabled(entry, facts, commands)),
    );
    store.set(first.kind === "moved" ? first.state : opened);
    return true;
  };

  const hint = (text: string | undefined) =>
    text === undefined ? undefined : localizeKeyLabel(text, language, "+");

  const submenuRows = (submenu: SubmenuName) =>
    submenuChoices(submenu).map((choice, index) => (
      <MenuRow
        key={choice.key}
        label={choice.label}
        enabled
        checked={choice.checked}
        focused={subFocus === index}
        onFocus={() => setSubmenuFocus({ submenu, index })}
        onChoose={() => chooseInSubmenu(choice)}
      />
    ));

  const dropdown = (name: MenuName) => (
    <div className="menu-dropdown" role="menu" aria-label={t(MENU_LABELS[name])}>
      {MENUS[name].map((entry, index) =>
        entry.kind === "separator" ? (
          <MenuSeparator key={`separator-${index}`} />
        ) : (
          <MenuRow
            key={entry.id}
            label={t(entry.id)}
            hint={hint(entry.hint)}
            enabled={entryEnabled(entry, facts, commands)}
            expanded={entry.submenu === undefined ? undefined : state.submenu === entry.submenu}
            // The focus moves into an open submenu once one of its rows has it.
            focused={state.focus === index && !(entry.submenu === state.submenu && subFocus >= 0)}
            onFocus={() => store.dispatch({ type: "focus-item", index })}
            onChoose={() => choose(entry)}
          >
            {entry.submenu !== undefined && state.submenu === entry.submenu && (
              <div className="menu-dropdown submenu" role="menu" aria-label={t(entry.id)}>
                {submenuRows(entry.submenu)}
              </div>
            )}
          </MenuRow>
        ),
      )}
    </div>
  );

  return (
    <>
      {state.open !== null && <div className="menu-cover" onMouseDown={() => store.close()} />}
      <nav className="menu-bar" aria-label={t("aria.mainMenu")}>
        <div role="menubar" aria-label={t("aria.mainMenu")} className="menu-bar-items">
          {MENU_NAMES.map((name) => (
            <div key={name} className="menu-root">
              <button
                type="button"
                className={state.open === name ? "menu-title open" : "menu-title"}
                role="menuitem"
                aria-haspopup="menu"
                aria-expanded={state.open === name}
                onMouseDown={rememberFocus}
                onKeyDown={(event) => {
                  if (!openFromKey(name, event.key)) return;
                  // Space opens the menu here rather than starting playback.
                  event.preventDefault();
                  event.stopPropagation();
                }}
                onMouseEnter={() => store.dispatch({ type: "hover-label", menu: name })}
                onClick={() => store.dispatch({ type: "click-label", menu: name })}
              >
                {t(MENU_LABELS[name])}
              </button>
              {state.open === name && dropdown(name)}
            </div>
          ))}
        </div>
      </nav>
    </>
  );
}
