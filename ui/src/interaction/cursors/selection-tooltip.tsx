// The small box that follows the pointer over the graphs in navigate mode: the hovered time and,
// with a selection, its start, end and length. It reads the store; it sets nothing.

import type { DisplayFormatters } from "../../analysis/interpretation";
import { useLocalization } from "../../i18n/localization-context";
import type { CursorStore } from "./cursor-store";
import { selectionTooltipText } from "./readouts";
import { TOOLTIP_GAP_PX } from "./tooltip-placement";
import { useCursorState } from "./use-cursor-state";
import "./cursors.css";

export function SelectionTooltip(props: { store: CursorStore; display: DisplayFormatters }) {
  const { t } = useLocalization();
  const text = selectionTooltipText(useCursorState(props.store), props.display);
  if (text === null) return null;
  return (
    <div
      className="cursor-tooltip selection-tooltip"
      role="tooltip"
      style={{ left: text.x + TOOLTIP_GAP_PX, top: text.y + TOOLTIP_GAP_PX }}
    >
      <div>{text.time}</div>
      {text.selection !== null && (
        <>
          <div>
            {t("tooltip.selection.start")} {text.selection.start}
          </div>
          <div>
            {t("tooltip.selection.end")} {text.selection.end}
          </div>
          <div>
            <b>{text.selection.length}</b>
          </div>
        </>
      )}
    </div>
  );
}
