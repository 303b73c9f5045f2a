// A modal dialog over the main window: a backdrop whose press closes it, the dialog section with
// its accessible title, and the "×" close button. Keys pressed inside never reach the window's
// shortcuts. What the dialog holds and what closing means are the caller's.

import type { ReactNode } from "react";
import "./modal-dialog.css";

export function ModalDialog(props: {
  className: string;
  titleId: string;
  onClose(): void;
  children: ReactNode;
  /** Drawn above the dialog, inside the backdrop: a press on it does not close this dialog. */
  above?: ReactNode;
}) {
  return (
    <div
      className="dialog-backdrop modal-backdrop"
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) props.onClose();
      }}
    >
      <section
        className={`dialog ${props.className}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={props.titleId}
        onKeyDown={(event) => {
          event.stopPropagation();
          if (event.key === "Escape") props.onClose();
        }}
      >
        {props.children}
      </section>
      {props.above}
    </div>
  );
}

export function DialogCloseButton(props: { label: string; onClose(): void; className?: string }) {
  return (
    <button
      type="button"
      className={props.className ? `dialog-close ${props.className}` : "dialog-close"}
      title={props.label}
      aria-label={props.label}
      onClick={props.onClose}
    >
      ×
    </button>
  );
}
