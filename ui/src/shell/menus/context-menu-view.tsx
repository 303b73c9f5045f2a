// The graph context menu: opened by a right click on a graph, placed at the pointer inside the
// window, over a layer that closes it on any press outside. Its items come from the same command
// and enabling tables as the menu bar.

import { useSyncExternalStore } from "react";
import type { TranslationKey } from "../../i18n/en";
import { useLocalization } from "../../i18n/localization-context";
import type { CursorStore } from "../../interaction/cursors/cursor-store";
import { placeContextMenu } from "./context-menu-placement";
import type { MenuCommand } from "./menu-commands";
import { isEnabled, type CommandId, type MenuFacts } from "./menu-enabling";
import { MenuRow, MenuSeparator } from "./menu-entry-view";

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
  const { cursors, facts, commands } = props;
  const { t } = useLocalization();
  const request = useSyncExternalStore(
    cursors.subscribe,
    cursors.getSnapshot,
    cursors.getSnapshot,
  ).contextMenu;
  if (request === null) return null;
  const close = () => cursors.closeContextMenu();
  const size = props.windowSize ?? { width: window.innerWidth, height: window.innerHeight };
  const { left, top } = placeContextMenu(request.x, request.y, size.width, size.height);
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
        style={{ left, top }}
      >
        {contextEntries(facts).map((entry, index) => {
          if (entry === "separator") return <MenuSeparator key={`separator-${index}`} />;
          const command = commands[entry.id];
          return (
            <MenuRow
              key={entry.id}
              label={t(entry.label)}
              enabled={command !== undefined && isEnabled(entry.id, facts)}
              onChoose={() => {
                command?.run();
                close();
              }}
            />
          );
        })}
      </div>
    </>
  );
}
