// The graph context menu: opened by a right click on a graph, placed at the pointer inside the
// window, over a layer that closes it on any press outside; arrow keys, Enter and Escape work in
// it. Its items come from the same command and enabling tables as the menu bar.

import { useEffect, useState } from "react";
import type { TranslationKey } from "../../i18n/en";
import { useLocalization } from "../../i18n/localization-context";
import type { CursorState } from "../../interaction/cursors/cursor-state";
import type { CursorStore } from "../../interaction/cursors/cursor-store";
import { useCursorSlice } from "../../interaction/cursors/use-cursor-state";
import { placeContextMenu } from "./context-menu-placement";
import type { MenuCommand } from "./menu-commands";
import { isEnabled, type CommandId, type MenuFacts } from "./menu-enabling";
import { MenuRow, MenuSeparator } from "./menu-entry-view";
import { contextMenuKey } from "./menu-state";

const contextMenuOf = (state: CursorState) => state.contextMenu;

type ContextEntry = { readonly id: CommandId; readonly label: TranslationKey } | "separator";

function contextEntries(facts: MenuFacts): readonly ContextEntry[] {
  const channelItems: readonly ContextEntry[] =
    facts.channelCount > 1
      ? [
          "separator",
          {
            id: "context.leftChannel",
            label: facts.leftShown ? "context.hideLeftChannel" : "context.showLeftChannel",
          },
          {
            id: "context.rightChannel",
            label: facts.rightShown ? "context.hideRightChannel" : "context.showRightChannel",
          },
        ]
      : [];
  const plain = (id: CommandId & TranslationKey): ContextEntry => ({ id, label: id });
  return [
    plain("context.zoomSelection"),
    plain("context.clearSelection"),
    plain("context.playSelection"),
    "separator",
    plain("context.cut"),
    plain("context.copy"),
    plain("context.paste"),
    "separator",
    plain("context.selectionCursor"),
    plain("context.measurementCursor"),
    ...channelItems,
    "separator",
    plain("context.saveCanvas"),
  ];
}

export function GraphContextMenu(props: {
  cursors: CursorStore;
  facts: MenuFacts;
  commands: Partial<Record<CommandId, MenuCommand>>;
  /** The window's size; read from the page when not given. */
  windowSize?: { readonly width: number; readonly height: number };
}) {
  const { cursors } = props;
  const request = useCursorSlice(cursors, contextMenuOf);
  if (request === null) return null;
  const size = props.windowSize ?? { width: window.innerWidth, height: window.innerHeight };
  return (
    <OpenContextMenu
      {...props}
      position={placeContextMenu(request.x, request.y, size.width, size.height)}
    />
  );
}

function OpenContextMenu(props: {
  cursors: CursorStore;
  facts: MenuFacts;
  commands: Partial<Record<CommandId, MenuCommand>>;
  position: { readonly left: number; readonly top: number };
}) {
  const { cursors, facts, commands, position } = props;
  const { t } = useLocalization();
  const [focus, setFocus] = useState(-1);
  const close = () => cursors.closeContextMenu();
  const entries = contextEntries(facts);
  const enabled = entries.map(
    (entry) =>
      entry !== "separator" && commands[entry.id] !== undefined && isEnabled(entry.id, facts),
  );
  const choose = (index: number) => {
    const entry = entries[index];
    if (entry === "separator" || !enabled[index]) return;
    commands[entry.id]?.run();
    close();
  };

  // The focus goes back where it was when the menu closes.
  useEffect(() => {
    const before = document.activeElement;
    return () => {
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, []);

  // The open menu takes its keys before the window's bindings: Escape closes it, not the sequence.
  // Installed again on every render, so it always reads the items just drawn.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const result = contextMenuKey(focus, event.key, enabled);
      if (result.kind === "ignored") return;
      event.preventDefault();
      event.stopPropagation();
      if (result.kind === "close") close();
      else if (result.kind === "focus") setFocus(result.index);
      else choose(result.index);
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => window.removeEventListener("keydown", onKeyDown, { capture: true });
  });

  return (
    <>
      <div
        className="menu-cover"
        onMouseDown={close}
        onContextMenu={(event) => {
          event.preventDefault();
          close();
        }}
      />
      <div
        className="menu-dropdown context-menu"
        role="menu"
        aria-label={t("aria.graphMenu")}
        style={position}
      >
        {entries.map((entry, index) =>
          entry === "separator" ? (
            <MenuSeparator key={`separator-${index}`} />
          ) : (
            <MenuRow
              key={entry.id}
              label={t(entry.label)}
              enabled={enabled[index]}
              focused={focus === index}
              onFocus={() => setFocus(index)}
              onChoose={() => choose(index)}
            />
          ),
        )}
      </div>
    </>
  );
}
