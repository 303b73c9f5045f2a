// The one page of every window. It reads its address to learn which window it is and in which
// language and theme it starts, sets the dyslexic typeface from storage once, makes the window's
// controllers and renders its root view.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { INITIAL_DOCUMENT_SAMPLE_RATE } from "./document/audio-document-store";
import type { AudioNode } from "./document/document-commands";
import { coreDocumentCommands } from "./document/document-commands";
import { createMainWindowPlayback } from "./interaction/playback/main-window-playback";
import type { PlaybackController } from "./interaction/playback/playback-controller";
import { invokeCommand } from "./platform/invoke";
import { getAppVersion, setWindowFocus, setWindowTitle } from "./platform/windows";
import { installKeyHandler } from "./shell/frame/key-bindings";
import { MainWindowFrame } from "./shell/frame/main-window-frame";
import { mainWindowKeyRunner } from "./shell/frame/main-window-keys";
import { MenuBarStore } from "./shell/menus/menu-bar-store";
import { menuCommands } from "./shell/menus/menu-commands";
import { createMainWindowExplorer } from "./shell/explorer/main-window-explorer";
import { PowerSpectrumLink } from "./shell/power-spectrum/power-spectrum-link";
import { PowerSpectrumPageModel } from "./shell/power-spectrum/power-spectrum-page-model";
import { RootView, type RootViewProps } from "./shell/root-view";
import { mediaColorScheme } from "./shell/settings/color-scheme";
import { readDyslexicMode, setDyslexicModeClass } from "./shell/settings/dyslexic-mode";
import { exposeForAutomation } from "./shell/windows/automation";
import {
  AnalysisTableCloseResponder,
  closeAnalysisTableWindow,
} from "./shell/windows/close-handshake";
import { MainWindowSession } from "./shell/windows/main-window-session";
import { PageAppearance } from "./shell/windows/page-appearance";
import { readPageQuery } from "./shell/windows/window-query";
import { nativeWindowShell, shellEventBus } from "./shell/windows/window-shell";
import type { SpectrogramFloorInputs } from "./probes/spectrogram-floor";
import { clearSpectrogramTileCache } from "./analysis/spectrogram-tile-cache";
import { EditingOperations } from "./interaction/editing/editing-operations";
import { createFilterRunner } from "./interaction/editing/filter-runner";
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
    // The session's settings follow the frame's view window, and the frame needs the settings.
    const link: { frame?: MainWindowFrame; playback?: PlaybackController } = {};
    const powerSpectrum = new PowerSpectrumLink(storage, shellEventBus);
    const menuBar = new MenuBarStore();
    const session = new MainWindowSession({
      storage,
      bus: shellEventBus,
      shell: nativeWindowShell,
      appearance,
      colorScheme,
      rootClasses: root.classList,
      appVersion: getAppVersion,
      setTitle: (title) => setWindowTitle(title),
      frequencyView: {
        frequencyContext: () =>
          link.frame?.frequencyContext() ?? {
            frequencyMin: 0,
            frequencyMax: 0,
            sampleRate: INITIAL_DOCUMENT_SAMPLE_RATE,
          },
        setFrequencyBand: (band) => link.frame?.setFrequencyBand(band),
      },
      powerSpectrum: powerSpectrum.source,
      otherWindowsHooks: powerSpectrum.hooks,
    });
    const frame = new MainWindowFrame({
      settings: session.settings,
      commands: coreDocumentCommands(),
      storage,
      bus: shellEventBus,
      selectAudioDirectory: () => invokeCommand<AudioNode | null>("select_audio_directory"),
      focusWindow: () => setWindowFocus(),
      readAppIcon: async () => new Uint8Array(await invokeCommand<number[]>("read_app_icon")),
      openExternalUrl: async (url) => {
        await invokeCommand("open_external_url", { url });
      },
      hooks: {
        closeMenu: () => menuBar.close(),
        pausePlayback: () => link.playback?.pausePlayback(),
        installAudioPlayback: (channels, rate) =>
          link.playback?.installAudioPlayback(channels, rate),
        hidePlayhead: () => link.playback?.setShowPlaybackMarker(false),
        cursorContext: () => ({
          heterodyneListening: false,
          powerSpectrumOpen: session.otherWindows.getSnapshot().powerSpectrumOpen,
        }),
        selectPowerSpectrumInterval: (time, channel) =>
          powerSpectrum.selectPowerSpectrumInterval(time, channel),
      },
    });
    link.frame = frame;
    const { explorer } = createMainWindowExplorer(frame, storage);
    powerSpectrum.attach({
      document: frame.document,
      view: frame,
      settings: session.settings,
      cursors: frame.cursors,
    });
    const documentCommands = coreDocumentCommands();
    const playback = createMainWindowPlayback({
      document: frame.document.store,
      settings: {
        subscribe: session.settings.subscribe,
        current: () => session.settings.getSnapshot().applied,
      },
      fileReader: documentCommands.readWavSampleRange.bind(documentCommands),
      selection: () => frame.cursors.getSnapshot().temporalSelection,
    });
    link.playback = playback;
    const editing = new EditingOperations({
      document: frame.document.store,
      selection: frame.cursors,
      reader: documentCommands.readWavSampleRange.bind(documentCommands),
      host: {
        closeMenu: () => menuBar.close(),
        showError: (key) => frame.showError(key),
        installAudioPlayback: (channels, rate) => playback.installAudioPlayback(channels, rate),
        setCurrentTime: (time) => playback.setCurrentTime(time),
        hidePlayhead: () => playback.setShowPlaybackMarker(false),
        clearSpectrogramTileCache,
        fitView: (totalDuration, sampleRate) =>
          frame.dispatchViewport({ type: "fit-duration", totalDuration, sampleRate }),
        defer: (callback) => window.setTimeout(callback, 0),
      },
      runFilter: createFilterRunner(),
    });
    void frame.loadAppIcon();
    const channels = {
      current: () => session.settings.getSnapshot().applied,
      set: (showLeftChannel: boolean, showRightChannel: boolean) =>
        session.settings.setChannelVisibility(showLeftChannel, showRightChannel),
    };
    const runKey = mainWindowKeyRunner({
      frame,
      channels: {
        current: channels.current,
        set: (switches) => channels.set(switches.showLeftChannel, switches.showRightChannel),
      },
      windows: session.windows,
      playback,
      editing,
      currentTime: () => playback.getSnapshot().currentTime,
    });
    installKeyHandler(window, runKey);
    const menus = {
      store: menuBar,
      playback,
      commands: menuCommands({
        frame,
        cursors: frame.cursors,
        windows: session.windows,
        runKey,
        channels,
        playback,
        editing,
      }),
    };
    exposeForAutomation({ session, frame, explorer, playback, editing, ...benchmarkProbes() });
    props = {
      view: "main",
      appearance,
      frame,
      explorer,
      settings: session.settings,
      editing,
      menus,
    };
  } else if (page.view === "analysisTable") {
    const closeResponder = new AnalysisTableCloseResponder(shellEventBus, nativeWindowShell);
    const table = new TableController({
      commands: coreTableCommands(),
      parse: browserCsvParser(),
      closeWindow: () => closeAnalysisTableWindow(shellEventBus, nativeWindowShell),
      handshake: closeResponder,
      language: page.language,
    });
    closeResponder.setGuard(table);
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
