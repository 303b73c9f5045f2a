// The root view of each window: the main window, the power spectrum or the analysis table, each
// in its own page language. The pages' controllers are made by the entry point and passed in;
// the views only render them and tie the window-state announcements to their own lifetime.

import { useEffect, useSyncExternalStore, type ReactNode } from "react";
import { LocalizationProvider } from "../i18n/localization-context";
import { onCloseRequested } from "../platform/windows";
import type { TableController } from "../table/table-controller";
import { TableWindowView } from "../table/table-window-view";
import { MainWindowView } from "./frame/main-window-view";
import type { MainWindowParts } from "./main-window-assembly";
import { PowerSpectrumPage } from "./power-spectrum/power-spectrum-page";
import type { PowerSpectrumPageModel } from "./power-spectrum/power-spectrum-page-model";
import type { AnalysisTableCloseResponder } from "./windows/close-handshake";
import type { PageAppearance } from "./windows/page-appearance";
import { WINDOW_EVENTS } from "./windows/window-events";
import type { EventBus } from "./windows/window-shell";
import { linkWindowState } from "./windows/window-state-link";

export type RootViewProps =
  | {
      view: "main";
      appearance: PageAppearance;
      parts: MainWindowParts;
    }
  | {
      view: "powerSpectrum";
      appearance: PageAppearance;
      bus: EventBus;
      model: PowerSpectrumPageModel;
    }
  | {
      view: "analysisTable";
      appearance: PageAppearance;
      bus: EventBus;
      closeResponder: AnalysisTableCloseResponder;
      table: TableController;
    };

function InPageLanguage(props: { appearance: PageAppearance; children: ReactNode }) {
  const { language } = useSyncExternalStore(
    props.appearance.subscribe,
    props.appearance.getSnapshot,
  );
  return <LocalizationProvider language={language}>{props.children}</LocalizationProvider>;
}

// Child views register their own listeners in effects, which run before this one: the window
// is announced open only once they are in place.
function PowerSpectrumView(props: {
  bus: EventBus;
  model: PowerSpectrumPageModel;
  appearance: PageAppearance;
}) {
  const { bus } = props;
  useEffect(
    () =>
      linkWindowState({
        bus,
        stateEvent: WINDOW_EVENTS.powerSpectrumWindowState,
        onCloseRequested,
        page: window,
      }),
    [bus],
  );
  return <PowerSpectrumPage model={props.model} appearance={props.appearance} />;
}

function AnalysisTableView(props: {
  bus: EventBus;
  closeResponder: AnalysisTableCloseResponder;
  table: TableController;
}) {
  const { bus, closeResponder, table } = props;
  useEffect(() => {
    const stopHandshake = closeResponder.listen();
    // The table keeps its own close: its prompts decide, and closing announces the window state.
    const stopState = linkWindowState({
      bus,
      stateEvent: WINDOW_EVENTS.analysisTableWindowState,
      onCloseRequested: () =>
        onCloseRequested((request) => {
          request.preventDefault();
          table.requestWindowClose();
        }),
      page: window,
    });
    return () => {
      stopHandshake();
      stopState();
    };
  }, [bus, closeResponder, table]);
  return <TableWindowView controller={table} />;
}

export function RootView(props: RootViewProps) {
  return (
    <InPageLanguage appearance={props.appearance}>
      {props.view === "main" ? (
        <MainWindowView parts={props.parts} />
      ) : props.view === "powerSpectrum" ? (
        <PowerSpectrumView bus={props.bus} model={props.model} appearance={props.appearance} />
      ) : (
        <AnalysisTableView
          bus={props.bus}
          closeResponder={props.closeResponder}
          table={props.table}
        />
      )}
    </InPageLanguage>
  );
}
