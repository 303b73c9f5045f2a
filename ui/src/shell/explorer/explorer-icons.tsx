// The explorer's small line icons; each is decoration beside a labelled control or a name.

const ICON = { className: "explorer-icon", viewBox: "0 0 16 16", "aria-hidden": true } as const;
const STROKE = { fill: "none", stroke: "currentColor", strokeWidth: 1.4 } as const;

export function FolderIcon() {
  return (
    <svg {...ICON}>
      <path {...STROKE} d="M1.5 4.5v8h13v-6.5h-7l-1.5-1.5h-4.5z" />
    </svg>
  );
}

export function CloseIcon() {
  return (
    <svg {...ICON}>
      <path {...STROKE} d="M4 4l8 8M12 4l-8 8" />
    </svg>
  );
}

export function CollapseIcon() {
  return (
    <svg {...ICON}>
      <path {...STROKE} d="M9.5 3.5l-4.5 4.5 4.5 4.5M13 3v10" />
    </svg>
  );
}

export function ExpandIcon() {
  return (
    <svg {...ICON}>
      <path {...STROKE} d="M6.5 3.5l4.5 4.5-4.5 4.5M3 3v10" />
    </svg>
  );
}
