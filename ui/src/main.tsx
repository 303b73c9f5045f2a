// The one page of every window. It reads its address to learn which window it is and in which
// language and theme it starts, sets the dyslexic typeface from storage once, makes the window's
// controllers and renders its root view.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { assembleMainWindow } from "./shell/main-window-assembly";
import { PowerSpectrumPageModel } from "./shell/power-spectrum/power-spectrum-page-model";
import { RootView, type RootViewProps } from "./shell/root-view";
import { mediaColorScheme } from "./shell/settings/color-scheme";
import { readDyslexicMode, setDyslexicModeClass } from "./shell/settings/dyslexic-mode";
import { exposeForAutomation } from "./shell/windows/automation";
import {
  AnalysisTableCloseResponder,
  closeAnalysisTableWindow,
} from "./shell/windows/close-handshake";
import { PageAppearance } from "./shell/windows/page-appearance";
import {
  followMainDirectory,
  openRecordingInMainWindow,
  tableRecordingLookup,
} from "./shell/windows/table-recording-link";
import { readPageQuery } from "./shell/windows/window-query";
import { nativeWindowShell, shellEventBus } from "./shell/windows/window-shell";
import type { SpectrogramFloorInputs } from "./probes/spectrogram-floor";
import { browserCsvParser } from "./table/csv-parser";
import { coreTableCommands } from "./table/table-commands";
import { TableController } from "./table/table-controller";
import "./shell/app.css";

/** The benchmarks' probes, in benchmark builds only: a shipped bundle holds none of their code. */
function benchmarkProbes(): Readonly<Record<string, unknown>> {
  if (import.meta.env.MODE !== "bench") return {};
  return {
    measureSpectrogramFloor: async (inputs: SpectrogramFloorInputs) =>
      (await import("./probes/spectrogram-floor")).measureSpectrogramFloor(inputs),
  };
}

function start(container: HTMLElement): void {
  const storage = window.localStorage;
  const root = document.documentElement;
  const colorScheme = mediaColorScheme();
  const page = readPageQuery(window.location.search, storage);
  setDyslexicModeClass(root.classList, readDyslexicMode(storage));
  const appearance = new PageAppearance({
    language: page.language,
    theme: page.theme,
    colorScheme,
    rootClasses: root.classList,
  });
  appearance.listenTo(shellEventBus);

  // The manual's pages are not this page. Should the origin ever answer a manual address with
  // it, it must not start a second main window: it only follows the theme.
  if (window.location.pathname.startsWith("/docs/")) {
    return;
  }

  let props: RootViewProps;
  if (page.view === "main") {
    const parts = assembleMainWindow({
      storage,
      appearance,
      colorScheme,
      rootClasses: root.classList,
    });
    const { session, frame, explorer, playback, editing, about } = parts;
    exposeForAutomation({
      session,
      frame,
      explorer,
      playback,
      editing,
      about,

      figureExport: parts.figureExport,
      ...benchmarkProbes(),
    });
    props = { view: "main", appearance, parts };
  } else if (page.view === "analysisTable") {
    const closeResponder = new AnalysisTableCloseResponder(shellEventBus, nativeWindowShell);
    const table = new TableController({
      commands: coreTableCommands(),
      parse: browserCsvParser(),
      closeWindow: () => closeAnalysisTableWindow(shellEventBus, nativeWindowShell),
      handshake: closeResponder,
      language: page.language,
      recordings: tableRecordingLookup(storage, shellEventBus),
      openRecording: openRecordingInMainWindow(shellEventBus),
    });
    closeResponder.setGuard(table);
    followMainDirectory(shellEventBus, storage, table);
    exposeForAutomation({ closeResponder, table });
    props = { view: "analysisTable", appearance, bus: shellEventBus, closeResponder, table };
  } else {
    const model = new PowerSpectrumPageModel(shellEventBus, storage, page.fftSize);
    props = { view: "powerSpectrum", appearance, bus: shellEventBus, model };
  }

  createRoot(container).render(
    <StrictMode>
      <RootView {...props} />
    </StrictMode>,
  );
}

const container = document.getElementById("root");
if (container) {
  start(container);
}
