// Makes the main window's controllers and ties them together: the session and its settings, the
// frame, the explorer, the power spectrum link, playback, editing, the keys and the menus. The
// view renders what this returns; nothing here draws, and no controller is made anywhere else.
import { INITIAL_DOCUMENT_SAMPLE_RATE } from "../document/audio-document-store";
import type { AudioNode } from "../document/document-commands";
import { coreDocumentCommands } from "../document/document-commands";
import type { ExplorerStore } from "../document/explorer/explorer-store";
import {
  clearSpectrogramTileCache,
  spectrogramTileCache,
} from "../analysis/spectrogram-tile-cache";
import { EditingOperations } from "../interaction/editing/editing-operations";
import { createFilterRunner } from "../interaction/editing/filter-runner";
import { createMainWindowPlayback } from "../interaction/playback/main-window-playback";
import type { PlaybackController } from "../interaction/playback/playback-controller";
import { afterFirstPaint } from "../platform/deferred-worker";
import { invokeCommand } from "../platform/invoke";
import { onOpenRequested, takeOpenRequests } from "../platform/launch-requests";
import { getAppVersion, setWindowFocus, setWindowTitle } from "../platform/windows";
import { AboutOperations } from "./about/about-operations";
import type { UpdateInfo } from "./about/update-check";

import { ClosingController } from "./closing/closing-controller";
import { createMainWindowExplorer } from "./explorer/main-window-explorer";
import { createMainWindowFigureExport } from "./figure-export/main-window-figure-export";
import type { FigureExport } from "./figure-export/figure-export";
import { installKeyHandler } from "./frame/key-bindings";
import { followLaunchRequests } from "./launch/launch-requests";
import { MainWindowFrame } from "./frame/main-window-frame";
import { mainWindowKeyRunner } from "./frame/main-window-keys";
import { MenuBarStore } from "./menus/menu-bar-store";
import type { MenuSurface } from "./menus/menu-bar-view";
import { menuCommands } from "./menus/menu-commands";
import { onCloseRequested } from "../platform/windows";
import { PowerSpectrumLink } from "./power-spectrum/power-spectrum-link";
import type { SettingsStore } from "./settings/settings-store";
import { ShortcutWindow } from "./shortcuts/shortcut-window";
import { toolbarCommands, type ToolbarSurface } from "./toolbar/toolbar-commands";
import { applyMachineMemoryBudgets, type PhysicalMemory } from "./memory-budgets";
import { MainWindowSession } from "./windows/main-window-session";
import type { PageAppearance } from "./windows/page-appearance";
import { nativeWindowShell, shellEventBus } from "./windows/window-shell";

/** Everything the main window's view renders or calls. */
export interface MainWindowParts {
  readonly session: MainWindowSession;
  readonly settings: SettingsStore;
  readonly frame: MainWindowFrame;
  readonly explorer: ExplorerStore;
  readonly playback: PlaybackController;
  readonly editing: EditingOperations;
  readonly menus: MenuSurface;
  readonly figureExport: FigureExport<HTMLCanvasElement>;
  /** Opens the files and folders given on the command line, now and by later launches. */
  readonly launch: { readonly stop: () => void };
  /** The About box, its update check and release notes, and the Help menu's links. */
  readonly about: AboutOperations;

  readonly toolbar: ToolbarSurface;
  readonly closing: ClosingController;
  readonly shortcuts: ShortcutWindow;
}

export interface MainWindowContext {
  readonly storage: Storage;
  readonly appearance: PageAppearance;
  readonly colorScheme: ConstructorParameters<typeof MainWindowSession>[0]["colorScheme"];
  readonly rootClasses: DOMTokenList;
}

export function assembleMainWindow(context: MainWindowContext): MainWindowParts {
  const { storage } = context;
  // The session's settings follow the frame's view window, and the frame needs the settings.
  const link: {
    frame?: MainWindowFrame;
    playback?: PlaybackController;
    editing?: EditingOperations;
    closing?: ClosingController;
  } = {};
  const powerSpectrum = new PowerSpectrumLink(storage, shellEventBus);
  const menuBar = new MenuBarStore();
  const session = new MainWindowSession({
    storage,
    bus: shellEventBus,
    shell: nativeWindowShell,
    appearance: context.appearance,
    colorScheme: context.colorScheme,
    rootClasses: context.rootClasses,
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
    otherWindowsHooks: {
      ...powerSpectrum.hooks,
      tableRecordingRequested: (file, place) => link.frame?.openFromTable(file, place),
      tableDirectorySelected: (tree) => void link.frame?.setExplorerTree(tree, false),
    },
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
      installAudioPlayback: (channels, rate) => link.playback?.installAudioPlayback(channels, rate),
      hidePlayhead: () => link.playback?.setShowPlaybackMarker(false),
      cursorContext: () => ({
        heterodyneListening: link.playback?.getSnapshot().heterodyneEnabled ?? false,
        powerSpectrumOpen: session.otherWindows.getSnapshot().powerSpectrumOpen,
      }),
      selectPowerSpectrumInterval: (time, channel) =>
        powerSpectrum.selectPowerSpectrumInterval(time, channel),
      seek: (time) => link.playback?.seek(time),
      tuneHeterodyne: (storedFrequency) => link.playback?.tuneHeterodyneAt(storedFrequency),
      replaceChannels: (channels, rate) => link.editing?.replaceChannels(channels, rate, false),
      proceedAfterPrompt: (mode) => link.closing?.proceedAfterPrompt(mode),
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
  const readSamples = documentCommands.readWavSampleRange.bind(documentCommands);
  const playback = createMainWindowPlayback({
    document: frame.document.store,
    settings: {
      subscribe: session.settings.subscribe,
      current: () => session.settings.getSnapshot().applied,
    },
    fileReader: readSamples,
    selection: () => frame.cursors.getSnapshot().temporalSelection,
  });
  link.playback = playback;
  const editing = new EditingOperations({
    document: frame.document.store,
    selection: frame.cursors,
    reader: readSamples,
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
  link.editing = editing;
  const figureExport = createMainWindowFigureExport({
    frame,
    settings: session.settings,
    closeMenu: () => menuBar.close(),
  });
  const channels = {
    current: () => session.settings.getSnapshot().applied,
    set: (showLeftChannel: boolean, showRightChannel: boolean) =>
      session.settings.setChannelVisibility(showLeftChannel, showRightChannel),
  };
  const closing = new ClosingController({
    isDirty: () => frame.document.store.getSnapshot().isDirty,
    closeMenu: () => menuBar.close(),
    showUnsavedPrompt: (mode) => frame.showUnsavedPrompt(mode),
    releasePlayback: () => playback.releasePlayback(),
    clearDocument: () => frame.document.clearDocument(),
    resetPlayhead: () => {
      playback.setCurrentTime(0);
      playback.setShowPlaybackMarker(false);
    },
    clearSelection: () => frame.cursors.clearSelection(),
    requestAnalysisTableClose: () => session.requestAnalysisTableClose(),
    shell: nativeWindowShell,
  });
  link.closing = closing;
  // The shell never closes the main window on its own: the close button becomes a quit request.
  onCloseRequested((request) => {
    request.preventDefault();
    closing.windowCloseRequested();
  });
  const shortcuts = new ShortcutWindow();
  const runKey = mainWindowKeyRunner({
    frame,
    channels: {
      current: channels.current,
      set: (switches) => channels.set(switches.showLeftChannel, switches.showRightChannel),
    },
    windows: session.windows,
    playback,
    editing,
    figureExport,
    currentTime: () => playback.getSnapshot().currentTime,
    closing,
  });
  installKeyHandler(window, runKey);
  const about = new AboutOperations({
    version: session.appVersion,
    checkForUpdate: () => invokeCommand<UpdateInfo | null>("check_app_update"),
    openExternalUrl: async (url) => {
      await invokeCommand("open_external_url", { url });
    },
    showError: (key) => frame.showError(key),
    setAvailableUpdate: (update) => frame.setAvailableUpdate(update),
    closeMenu: () => menuBar.close(),
  });
  // None of the About box's icon, the cache budgets or the update check shows on the first screen.
  afterFirstPaint(() => {
    void frame.loadAppIcon();
    void applyMachineMemoryBudgets(
      () => invokeCommand<PhysicalMemory>("get_physical_memory"),
      spectrogramTileCache,
      frame.document,
    );
    void about.checkAtStart();
  });
  const menus: MenuSurface = {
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
      settings: session.settings,
      about,

      figureExport,

      closing,
      shortcuts,
    }),
  };
  const launch = {
    stop: followLaunchRequests(
      { take: takeOpenRequests, onNotice: onOpenRequested },
      {
        openFile: (file) => frame.requestUnsavedAction(() => frame.document.openFile(file)),
        showDirectory: (tree) => frame.setExplorerTree(tree, true),
      },
    ),
  };
  const toolbar: ToolbarSurface = {
    commands: toolbarCommands({
      runKey,
      cursors: frame.cursors,
      playback,
      windows: session.windows,
      settings: session.settings,
    }),
  };
  return {
    session,
    settings: session.settings,
    frame,
    explorer,
    playback,
    editing,
    menus,
    figureExport,
    launch,
    about,
    toolbar,
    closing,
    shortcuts,
  };
}
