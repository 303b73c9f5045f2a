// The table's recording link as drawn: the coloured badge with its tooltip and the refresh
// button, the "Searching audio files..." box, and the open button put in matching cells.

import { useLocalization } from "../i18n/localization-context";
import type { TranslationKey } from "../i18n/en";
import type { AudioNode } from "../document/document-commands";
import type { MatchingStatus } from "./recording-matching";
import type { MatcherState } from "./recording-matcher";
import type { TableController } from "./table-controller";

const STATUS_TIPS: Readonly<Record<MatchingStatus, TranslationKey>> = {
  idle: "table.syncIdle",
  complete: "table.syncComplete",
  partial: "table.syncPartial",
  missing: "table.syncMissing",
};

export function RecordingsBadge(props: { controller: TableController; matching: MatcherState }) {
  const { t } = useLocalization();
  const { status } = props.matching;
  return (
    <span className="table-recordings">
      <span
        className="table-badge"
        data-status={status}
        tabIndex={0}
        aria-describedby="table-badge-tip"
      >
        <span className="table-badge-dot" aria-hidden="true" />
        {t("table.audioPath")}
        <span className="table-badge-tip" role="tooltip" id="table-badge-tip">
          {t(STATUS_TIPS[status])}
        </span>
      </span>
      <button
        type="button"
        className="table-refresh"
        aria-label={t("table.refreshAudioScan")}
        title={t("table.refreshAudioScan")}
        onClick={() => void props.controller.scanPotentialFiles()}
      >
        ⟳
      </button>
    </span>
  );
}

export function SearchingBox() {
  const { t } = useLocalization();
  return (
    <div className="table-searching" role="status">
      <span className="table-spinner" aria-hidden="true" />
      {t("table.scanAudioFiles")}
    </div>
  );
}

/** Opens the cell's recording; it takes no part in selecting or editing the cell. */
export function OpenRecordingButton(props: { node: AudioNode; onOpen: () => void }) {
  const { t } = useLocalization();
  const label = t("table.openAudioFile", { name: props.node.name });
  return (
    <button
      type="button"
      className="sheet-open"
      aria-label={label}
      title={label}
      onMouseDown={(event) => event.stopPropagation()}
      onDoubleClick={(event) => event.stopPropagation()}
      onClick={(event) => {
        event.stopPropagation();
        props.onOpen();
      }}
    >
      <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
        <path d="M3 1h7l3 3v11H3z M10 1v3h3" fill="none" stroke="currentColor" strokeWidth="1.2" />
      </svg>
    </button>
  );
}
