// The release notes window: the shipped notes text drawn from its small markup, above the About
// box. Pressing outside it or its "×" closes only this window.

import type { ReactNode } from "react";
import { useLocalization } from "../../i18n/localization-context";
import { DialogCloseButton, ModalDialog } from "../dialog/modal-dialog";
import { renderReleaseNotes, type InlineSpan, type NotesBlock } from "./release-notes-markup";
import releaseNotesText from "./release-notes.txt?raw";

function Spans(props: { spans: readonly InlineSpan[] }): ReactNode {
  return props.spans.map((span, i) =>
    span.kind === "code" ? <code key={i}>{span.text}</code> : span.text,
  );
}

function Block(props: { block: NotesBlock }) {
  const { block } = props;
  switch (block.kind) {
    case "heading1":
      return <h3>{block.text}</h3>;
    case "heading2":
      return <h4>{block.text}</h4>;
    case "paragraph":
      return (
        <p>
          <Spans spans={block.spans} />
        </p>
      );
    case "list":
      return (
        <ul>
          {block.items.map((item, i) => (
            <li key={i}>
              <Spans spans={item} />
            </li>
          ))}
        </ul>
      );
  }
}

export function ReleaseNotesWindow(props: { onClose(): void; source?: string }) {
  const { t } = useLocalization();
  const blocks = renderReleaseNotes(props.source ?? releaseNotesText);
  return (
    <ModalDialog className="release-notes" titleId="release-notes-title" onClose={props.onClose}>
      <header className="dialog-header">
        <h2 id="release-notes-title">{t("modal.about.patchNotes")}</h2>
        <DialogCloseButton label={t("common.close")} onClose={props.onClose} />
      </header>
      <div className="release-notes-body">
        {blocks.length === 0 ? (
          <p>{t("modal.patchNotes.empty")}</p>
        ) : (
          blocks.map((block, i) => <Block key={i} block={block} />)
        )}
      </div>
    </ModalDialog>
  );
}
