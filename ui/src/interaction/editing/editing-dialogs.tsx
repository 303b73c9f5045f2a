// The "Adjust volume" and "Filters" dialogs: fields bound to the editing settings, Cancel closes
// without change, Apply stores the values and runs the edit. The edit itself is the operations'.

import { useEffect, useRef, useState, useSyncExternalStore, type FormEvent } from "react";
import { useLocalization } from "../../i18n/localization-context";
import "./editing.css";
import {
  FILTER_ORDERS,
  type FilterFamily,
  type FilterKind,
  type FilterOrder,
} from "./audio-filter";
import { cutoffFromField, highestCutoff, volumeFromField } from "./dialog-values";
import type { EditingOperations } from "./editing-operations";

function DialogFrame(props: {
  titleId: string;
  title: string;
  onCancel(): void;
  onApply(): void;
  children: React.ReactNode;
}) {
  const { t } = useLocalization();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    props.onApply();
  };
  return (
    <div className="dialog-backdrop">
      <form
        className="dialog edit-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={props.titleId}
        onSubmit={submit}
        onKeyDown={(event) => {
          if (event.key === "Escape") props.onCancel();
        }}
      >
        <h2 id={props.titleId}>{props.title}</h2>
        {props.children}
        <div className="dialog-actions">
          <button type="button" onClick={props.onCancel}>
            {t("common.cancel")}
          </button>
          <button type="submit" className="primary">
            {t("common.apply")}
          </button>
        </div>
      </form>
    </div>
  );
}

function VolumeDialog(props: { operations: EditingOperations }) {
  const { t } = useLocalization();
  const store = props.operations.settings;
  const [text, setText] = useState(() => String(store.getSnapshot().volumePercent));
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  const apply = () => {
    store.update({ volumePercent: volumeFromField(text, store.getSnapshot().volumePercent) });
    void props.operations.applyVolume();
  };
  return (
    <DialogFrame
      titleId="volume-dialog-title"
      title={t("modal.volume.title")}
      onCancel={() => store.update({ editPopup: null })}
      onApply={apply}
    >
      <label className="dialog-field">
        <span>{t("modal.volume.selectionVolume")}</span>
        <input
          ref={field}
          type="number"
          min={0}
          step={1}
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
      </label>
      <p className="dialog-hint">{t("modal.volume.hint")}</p>
    </DialogFrame>
  );
}

function FiltersDialog(props: { operations: EditingOperations; sampleRate: number }) {
  const { t } = useLocalization();
  const store = props.operations.settings;
  const initial = store.getSnapshot().filter;
  const [kind, setKind] = useState<FilterKind>(initial.kind);
  const [family, setFamily] = useState<FilterFamily>(initial.family);
  const [order, setOrder] = useState<FilterOrder>(initial.order);
  const [frequency, setFrequency] = useState(String(initial.frequency));
  const apply = () => {
    const previous = store.getSnapshot().filter.frequency;
    store.update({
      filter: {
        kind,
        family,
        order,
        frequency: cutoffFromField(frequency, previous, props.sampleRate),
      },
    });
    void props.operations.applyFilter();
  };
  return (
    <DialogFrame
      titleId="filters-dialog-title"
      title={t("modal.filters.title")}
      onCancel={() => store.update({ editPopup: null })}
      onApply={apply}
    >
      <label className="dialog-field">
        <span>{t("modal.filters.bandToRemove")}</span>
        <select value={kind} onChange={(event) => setKind(event.target.value as FilterKind)}>
          <option value="lowpass">{t("modal.filters.lowpass")}</option>
          <option value="highpass">{t("modal.filters.highpass")}</option>
        </select>
      </label>
      <label className="dialog-field">
        <span>{t("modal.filters.filterType")}</span>
        <select value={family} onChange={(event) => setFamily(event.target.value as FilterFamily)}>
          <option value="butterworth">{t("modal.filters.butterworth")}</option>
          <option value="elliptic">{t("modal.filters.elliptic")}</option>
        </select>
      </label>
      <label className="dialog-field">
        <span>{t("modal.filters.order")}</span>
        <select
          value={order}
          onChange={(event) => setOrder(Number(event.target.value) as FilterOrder)}
        >
          {FILTER_ORDERS.map((value) => (
            <option key={value} value={value}>
              {value}
            </option>
          ))}
        </select>
      </label>
      <label className="dialog-field">
        <span>{t("modal.filters.cutoffFrequency")}</span>
        <input
          type="number"
          min={1}
          max={highestCutoff(props.sampleRate)}
          step={1}
          value={frequency}
          onChange={(event) => setFrequency(event.target.value)}
        />
      </label>
      <p className="dialog-hint">{t("modal.filters.hint")}</p>
      {family === "elliptic" && <p className="dialog-hint">{t("modal.filters.ellipticHint")}</p>}
    </DialogFrame>
  );
}

/** The editing dialog that is open, if any; `sampleRate` is the document's own rate. */
export function EditingDialogs(props: { operations: EditingOperations; sampleRate: number }) {
  const store = props.operations.settings;
  const popup = () => store.getSnapshot().editPopup;
  const open = useSyncExternalStore(store.subscribe, popup, popup);
  if (open === "volume") return <VolumeDialog operations={props.operations} />;
  if (open === "filters") {
    return <FiltersDialog operations={props.operations} sampleRate={props.sampleRate} />;
  }
  return null;
}
