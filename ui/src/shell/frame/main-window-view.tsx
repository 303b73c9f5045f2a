// The main window's frame on screen: metadata strip, WAV metadata warning, graph stage with its
// loading mask, the error and loading line, and the dialogs. It reads the frame, the document
// and the settings stores and calls the frame's operations; it decides nothing itself.

import { useEffect, useLayoutEffect, useRef, useSyncExternalStore } from "react";
import {
  GraphDrawing,
  animationFrames,
  type GraphWindow,
} from "../../analysis/graph-drawing/graph-drawing";
import { createSpectrogramWorkers } from "../../analysis/graph-drawing/spectrogram-workers";
import {
  createDisplayFormatters,
  frequencyInterpretationFactor,
} from "../../analysis/interpretation";
import { formatClock, formatFrequency } from "../../i18n/formatters";
import { useLocalization } from "../../i18n/localization-context";
import { SelectionTooltip } from "../../interaction/cursors/selection-tooltip";
import { EditingDialogs } from "../../interaction/editing/editing-dialogs";
import type { PlaybackController } from "../../interaction/playback/playback-controller";
import {
  playbackViewState,
  type PlaybackViewState,
} from "../../interaction/playback/playback-view-state";
import { onDragDrop } from "../../platform/windows";
import { AboutLayer } from "../about/about-box";

import { QuitPrompt } from "../closing/quit-prompt-view";
import { ExplorerSidebar } from "../explorer/explorer-sidebar";
import { FigureExportDialog } from "../figure-export/figure-export-dialog";
import { mainWindowGraphSource } from "../figure-export/main-window-graphs";
import { GraphContextMenu } from "../menus/context-menu-view";
import { MenuBar } from "../menus/menu-bar-view";
import { useMenuFacts } from "../menus/use-menu-facts";
import type { MainWindowParts } from "../main-window-assembly";
import { SettingsWindow } from "../settings-window/settings-window";

import { ShortcutWindowView } from "../shortcuts/shortcut-window-view";
import { Toolbar } from "../toolbar/toolbar-view";
import { isBusy } from "./busy-state";
import { FilePropertiesWindow, UnsavedPrompt } from "./frame-dialogs";
import { metadataStripTexts } from "./frame-texts";
import { GraphStage, type GraphStageProps } from "./graph-stage";
import type { MainWindowFrame } from "./main-window-frame";
import { wavMetadataWarning } from "./wav-metadata-warning";
import "./frame.css";

/** The frame as the graph drawing reads it. */
function graphWindow(frame: MainWindowFrame): GraphWindow {
  return {
    subscribe: frame.subscribe,
    getSnapshot: frame.getSnapshot,
    document: frame.document.store,
    createRangeReader: () => {
      const cached = frame.document.createCachedRangeReader();
      return (key, start, count) => cached.read(key, start, count);
    },
    setFirstTileDrawn: (drawn) => frame.setFirstTileDrawn(drawn),
  };
}

export function MainWindowView(props: { parts: MainWindowParts }) {
  const { frame, explorer, settings, menus, editing, playback } = props.parts;
  const { about, figureExport, closing, shortcuts } = props.parts;
  const menuFacts = useMenuFacts(frame, settings);
  const localization = useLocalization();
  const { t } = localization;
  const state = useSyncExternalStore(frame.subscribe, frame.getSnapshot);
  const document = useSyncExternalStore(
    frame.document.store.subscribe,
    frame.document.store.getSnapshot,
  );
  const applied = useSyncExternalStore(settings.subscribe, settings.getSnapshot).applied;
  const { showQuitPrompt } = useSyncExternalStore(closing.subscribe, closing.getSnapshot);

  useEffect(() => onDragDrop((event) => frame.handleDragDrop(event)), [frame]);

  const stageRef = useRef<HTMLElement>(null);
  const drawingRef = useRef<GraphDrawing | null>(null);
  useEffect(() => {
    const container = stageRef.current;
    if (container === null) return;
    const workers = createSpectrogramWorkers();
    const drawing = new GraphDrawing({
      window: graphWindow(frame),
      settings,
      canvases: (kind) =>
        Array.from(
          container.querySelectorAll<HTMLCanvasElement>(
            `canvas.panel-canvas[data-panel="${kind}"]`,
          ),
        ),
      theme: () => (settings.getSnapshot().darkTheme ? "dark" : "light"),
      pool: workers.pool,
      scheduler: animationFrames,
    });
    drawingRef.current = drawing;
    const detachFigure = figureExport.attachGraphs(
      mainWindowGraphSource({
        stage: container,
        drawing,
        channels: () => {
          const { channels } = frame.document.store.getSnapshot();
          return {
            count: channels.length,
            hasSamples: (channels[0]?.length ?? 0) > 0,
            switches: settings.getSnapshot().applied,
          };
        },
      }),
    );
    return () => {
      detachFigure();
      drawingRef.current = null;
      drawing.dispose();
      workers.terminate();
    };
  }, [frame, settings, figureExport]);
  // Every render may have replaced or resized canvases.
  useLayoutEffect(() => drawingRef.current?.schedule());

  const strip = metadataStripTexts(document, applied, localization);
  const warningValues = wavMetadataWarning(document.wavMetadata, document.channels[0]?.length ?? 0);
  const warning =
    warningValues === null ? null : t("warning.wavMetadataInconsistent", { ...warningValues });
  const busy = isBusy(state.loading, state.waitingForFirstTile);

  return (
    <main
      className="main-window"
      data-view="main"
      // The web view's own menu never opens; the graph canvases handle their own right clicks.
      onContextMenu={(event) => event.preventDefault()}
    >
      <ExplorerSidebar explorer={explorer} />
      <div className="workspace">
        <MenuBar menus={menus} facts={menuFacts} settings={settings} />
        <Toolbar parts={props.parts} menuFacts={menuFacts} />
        <header className="metadata-strip">
          <span className="metadata-file" title={strip.fileLabel}>
            {strip.fileLabel}
          </span>
          {strip.facts !== null && (
            <span className="metadata-facts" title={strip.factsTooltip ?? undefined}>
              {strip.facts.map((fact) => (
                <span key={fact} className="metadata-fact">
                  {fact}
                </span>
              ))}
            </span>
          )}
          {state.tableRow !== null && state.tableRow.path === document.activeFile?.path && (
            <span className="metadata-table-row">
              {t("table.reviewRow", {
                position: state.tableRow.position.toLocaleString(localization.locale),
                count: state.tableRow.count.toLocaleString(localization.locale),
              })}
            </span>
          )}
          {state.availableUpdate !== null && (
            <button
              type="button"
              className="update-badge"
              title={t("modal.about.updateAvailable", { version: state.availableUpdate.version })}
              onClick={() => void frame.openUpdateDownload()}
            >
              {t("update.badge")}
            </button>
          )}
        </header>
        {warning !== null && (
          <div className="wav-metadata-warning" role="status">
            {warning}
          </div>
        )}
        <section className="graph-stage" aria-busy={busy} ref={stageRef}>
          <ListeningGraphStage
            playback={playback}
            document={document}
            viewport={state.viewport}
            graphs={state.graphs}
            settings={applied}
            cursors={frame.cursors}
            onOpenFile={() => frame.openFileDialog()}
            onOpenDirectory={() => void explorer.openDirectory()}
            onShift={(direction) =>
              frame.dispatchViewport({
                type: "shift",
                direction,
                totalDuration: document.duration,
              })
            }
            onSetStart={(start) => frame.dispatchViewport({ type: "set-start", start })}
          />
          {busy && <div className="loading-mask" />}
        </section>
      </div>
      <div className="overlay-layer">
        {document.activeFile !== null && (
          <SelectionTooltip
            store={frame.cursors}
            display={createDisplayFormatters(
              frequencyInterpretationFactor(
                applied.soundFormatSampleRate,
                document.sampleRate,
                applied.timeExpansionFactor,
              ),
              formatClock,
              formatFrequency,
            )}
          />
        )}
        <EditingDialogs operations={editing} sampleRate={document.sampleRate} />
        <FigureExportDialog exporter={figureExport} />
        <GraphContextMenu cursors={frame.cursors} facts={menuFacts} commands={menus.commands} />
        <StatusLine errorText={state.errorText} busy={busy} />
        {state.unsaved.showUnsavedPrompt && !showQuitPrompt && (
          <UnsavedPrompt
            saving={state.savingFromPrompt}
            onAnswer={(answer) => void frame.answerUnsavedPrompt(answer)}
          />
        )}
        <SettingsWindow store={settings} document={frame.document.store} />
        <AboutLayer operations={about} iconUrl={state.appIconUrl} />
        {state.fileProperties !== null && (
          <FilePropertiesWindow
            record={state.fileProperties}
            document={document}
            warning={warning}
            onClose={() => frame.closeFileProperties()}
            onOpenMap={(url) => void frame.openMap(url)}
          />
        )}
        <ShortcutWindowView window={shortcuts} />
        {showQuitPrompt && <QuitPrompt onAnswer={(answer) => closing.answerQuitPrompt(answer)} />}
      </div>
    </main>
  );
}

/**
 * The graph stage with the playhead and the heterodyne reference. It renders when listening
 * starts, stops or is tuned; the playhead and the time readout follow each frame by themselves.
 */
function ListeningGraphStage(
  props: Omit<GraphStageProps, keyof PlaybackViewState | "playhead" | "onHeterodyneWheel"> & {
    readonly playback: PlaybackController;
  },
) {
  const { playback, ...stage } = props;
  const listening = useSyncExternalStore(playback.subscribe, playback.getListeningSnapshot);
  return (
    <GraphStage
      {...stage}
      {...playbackViewState(listening)}
      playhead={playback}
      onHeterodyneWheel={(wheel, viewFrequencyMax) =>
        playback.tuneHeterodyneWithWheel(wheel, viewFrequencyMax)
      }
    />
  );
}

function StatusLine(props: { errorText: string; busy: boolean }) {
  const { t } = useLocalization();
  if (props.errorText !== "") {
    return (
      <div className="status-line error" role="alert">
        <svg className="status-icon" viewBox="0 0 16 16" aria-hidden="true">
          <circle cx="8" cy="8" r="6.5" fill="none" stroke="currentColor" />
          <path d="M5.5 5.5l5 5M10.5 5.5l-5 5" stroke="currentColor" />
        </svg>
        {props.errorText}
      </div>
    );
  }
  if (props.busy) {
    return (
      <div className="status-line" role="status">
        <span className="spinner" aria-hidden="true" />
        {t("status.loadingWav")}
      </div>
    );
  }
  return null;
}
