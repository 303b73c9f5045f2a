// One row of a dropdown or context menu: label, shortcut hint at its right, check mark or
// submenu arrow. It draws; choosing what the row does is its caller's business.

import type { ReactNode } from "react";

export function MenuRow(props: {
  label: string;
  hint?: string;
  enabled: boolean;
  /** A check-mark item when set. */
  checked?: boolean;
  /** A submenu trigger: whether its submenu is open. */
  expanded?: boolean;
  focused?: boolean;
  onChoose(): void;
  onFocus?(): void;
  children?: ReactNode;
}) {
  const checkable = props.checked !== undefined;
  return (
    <div className="menu-row-holder">
      <button
        type="button"
        className={props.focused === true ? "menu-row focused" : "menu-row"}
        role={checkable ? "menuitemcheckbox" : "menuitem"}
        // The name is the label alone; the shortcut hint is only shown.
        aria-label={props.label}
        aria-checked={checkable ? props.checked : undefined}
        aria-haspopup={props.expanded === undefined ? undefined : "menu"}
        aria-expanded={props.expanded}
        disabled={!props.enabled}
        tabIndex={-1}
        ref={(element) => {
          if (props.focused === true) element?.focus();
        }}
        onMouseEnter={props.onFocus}
        onClick={props.onChoose}
      >
        <span className="menu-check" aria-hidden="true">
          {props.checked === true ? "✓" : ""}
        </span>
        <span className="menu-label">{props.label}</span>
        <span className="menu-hint">
          {props.hint ?? ""}
          {props.expanded !== undefined && <span aria-hidden="true">{" >"}</span>}
        </span>
      </button>
      {props.children}
    </div>
  );
}

export function MenuSeparator() {
  return <div className="menu-separator" role="separator" />;
}
