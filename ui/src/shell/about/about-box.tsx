// The About box: icon, name and subtitle, the facts list, the update buttons, a status line that
// follows the box's own update check, and the download details when a release is available.
// The check and the links belong to the About operations; this view only calls them.

import { useSyncExternalStore } from "react";
import type { ReactNode } from "react";
import { useLocalization, type Localization } from "../../i18n/localization-context";
import { DialogCloseButton, ModalDialog } from "../dialog/modal-dialog";
import type { AboutOperations } from "./about-operations";
import {
  AUTHOR,
  FALLBACK_ICON_URL,
  PRODUCT_NAME,
  PUBLISHER,
  RELEASE_YEAR,
} from "./application-facts";
import { ReleaseNotesWindow } from "./release-notes-view";
import type { UpdateCheck, UpdateCheckState } from "./update-check";
import "./about.css";

function statusText(state: UpdateCheckState, t: Localization["t"]): string {
  switch (state.status) {
    case "idle":
      return "";
    case "checking":
      return t("modal.about.updateChecking");
    case "available":
      return t("modal.about.updateAvailable", { version: state.update?.version ?? "" });
    case "none":
      return t("modal.about.updateNone");
    case "error":
      return t("modal.about.updateError");
  }
}

function FactList(props: { rows: readonly (readonly [string, ReactNode])[] }) {
  return (
    <dl className="about-facts">
      {props.rows.map(([label, value]) => (
        <div key={label} className="properties-row">
          <dt>{label}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

function AboutBox(props: {
  operations: AboutOperations;
  check: UpdateCheck;
  version: string;
  iconUrl: string | null;
  releaseNotesOpen: boolean;
}) {
  const { t } = useLocalization();
  const { operations } = props;
  const check = useSyncExternalStore(props.check.subscribe, props.check.getSnapshot);
  const checking = check.status === "checking";
  return (
    <ModalDialog
      className="about-box"
      titleId="about-title"
      onClose={() => operations.closeAbout()}
      above={
        props.releaseNotesOpen && (
          <ReleaseNotesWindow onClose={() => operations.closeReleaseNotes()} />
        )
      }
    >
      <DialogCloseButton
        className="about-close"
        label={t("common.close")}
        onClose={() => operations.closeAbout()}
      />
      <div className="about-heading">
        <img className="about-icon" src={props.iconUrl ?? FALLBACK_ICON_URL} alt="" />
        <div>
          <h2 id="about-title">{PRODUCT_NAME}</h2>
          <p>{t("modal.about.productSubtitle")}</p>
        </div>
      </div>
      <hr />
      <FactList
        rows={[
          [t("modal.about.installedVersion"), props.version],
          [t("modal.about.releaseState"), t("modal.about.stableRelease")],
          [t("modal.about.publisher"), PUBLISHER],
          [t("modal.about.author"), AUTHOR],
          [t("modal.about.date"), RELEASE_YEAR],
        ]}
      />
      <hr />
      <div className="about-actions">
        <button type="button" disabled={checking} onClick={() => void props.check.check()}>
          {checking ? t("modal.about.updateCheckingShort") : t("modal.about.checkUpdate")}
        </button>
        <button type="button" onClick={() => operations.showReleaseNotes()}>
          {t("modal.about.patchNotes")}
        </button>
      </div>
      <p className={`about-status about-status-${check.status}`} role="status">
        {statusText(check, t)}
      </p>
      {check.status === "available" && check.update !== null && (
        <FactList
          rows={[
            [t("modal.about.latestVersion"), check.update.version],
            [
              t("modal.about.download"),
              <a
                key="download"
                href={check.update.downloadUrl ?? "#"}
                onClick={(event) => {
                  // The box's web view never navigates; the system browser opens the link.
                  event.preventDefault();
                  void operations.openAboutDownload();
                }}
              >
                {t("modal.about.downloadLink")}
              </a>,
            ],
          ]}
        />
      )}
    </ModalDialog>
  );
}

/** The About box while it is shown, with its release notes window above it. */
export function AboutLayer(props: { operations: AboutOperations; iconUrl: string | null }) {
  const { operations } = props;
  const state = useSyncExternalStore(operations.subscribe, operations.getSnapshot);
  if (state.about === null) return null;
  return (
    <AboutBox
      operations={operations}
      check={state.about}
      version={state.version}
      iconUrl={props.iconUrl}
      releaseNotesOpen={state.releaseNotesOpen}
    />
  );
}
