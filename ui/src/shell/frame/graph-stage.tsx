// What the graph stage shows: the welcome card without a document, the blank panel for a
// document without samples, or the graph area with one canvas per shown panel, laid out by the
// graph-layout module, and the navigation bar. The spectrogram and oscillogram draw into the
// canvases; nothing is drawn here.

import { useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import {
  layoutChannelPairs,
  panelColumns,
  panelEntries,
  visibleChannelEntries,
  type GraphSwitches,
} from "../../analysis/graph-layout";
import {
  createDisplayFormatters,
  frequencyInterpretationFactor,
} from "../../analysis/interpretation";
import { NAVIGATION_BUTTON_WIDTH_PX } from "../../analysis/navigation-bar";
import { paletteCssGradient, resolvePalette } from "../../analysis/spectrogram-palettes";
import {
  oscillogramPanelHeader,
  placeholderPanelHeader,
  spectrogramPanelHeader,
  type PanelHeader,
} from "../../analysis/panel-header";
import { visibleEnd, type ShiftDirection, type Viewport } from "../../analysis/viewport";
import type { AudioDocumentState } from "../../document/audio-document-store";
import type { TranslationKey } from "../../i18n/en";
import { formatClock, formatFrequency } from "../../i18n/formatters";
import { useLocalization } from "../../i18n/localization-context";
import type { AppliedSettings } from "../settings/settings-types";
import { NavigationBarView } from "./navigation-bar-view";

/** Heights of a panel's header line and time axis, and of the navigation bar. */
export const PANEL_HEADER_HEIGHT_PX = 22;
export const TIME_AXIS_HEIGHT_PX = 18;
export const NAVIGATION_BAR_HEIGHT_PX = 25;

export interface GraphStageProps {
  readonly document: AudioDocumentState;
  readonly viewport: Viewport;
  readonly graphs: GraphSwitches;
  readonly settings: AppliedSettings;
  onOpenFile(): void;
  onOpenDirectory(): void;
  onShift(direction: ShiftDirection): void;
  onSetStart(start: number): void;
}

function useElementSize(ref: RefObject<HTMLElement | null>): { width: number; height: number } {
  const [size, setSize] = useState({ width: 0, height: 0 });
  useLayoutEffect(() => {
    const element = ref.current;
    if (element === null) return;
    const measure = () => setSize({ width: element.clientWidth, height: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return size;
}

export function GraphStage(props: GraphStageProps) {
  if (props.document.activeFile === null) {
    return <WelcomeCard onOpenFile={props.onOpenFile} onOpenDirectory={props.onOpenDirectory} />;
  }
  return <GraphArea {...props} />;
}

function WelcomeCard(props: { onOpenFile(): void; onOpenDirectory(): void }) {
  const { t } = useLocalization();
  return (
    <div className="welcome-stage">
      <section className="welcome-card">
        <div className="welcome-sign" aria-hidden="true">
          ∿
        </div>
        <h1>{t("workspace.welcome.title")}</h1>
        <p>{t("workspace.welcome.body")}</p>
        <div className="welcome-actions">
          <button type="button" className="welcome-open-directory" onClick={props.onOpenDirectory}>
            <FolderIcon />
            {t("workspace.welcome.openDirectory")}
          </button>
          <button type="button" className="primary welcome-open-file" onClick={props.onOpenFile}>
            <FileIcon />
            {t("workspace.welcome.openFile")}
          </button>
        </div>
      </section>
    </div>
  );
}

function FolderIcon() {
  return (
    <svg className="button-icon" viewBox="0 0 16 16" aria-hidden="true">
      <path d="M1.5 3.5h5l1.5 2h6.5v7.5h-13z" fill="none" stroke="currentColor" />
    </svg>
  );
}

function FileIcon() {
  return (
    <svg className="button-icon" viewBox="0 0 16 16" aria-hidden="true">
      <path d="M3.5 1.5h6l3 3v10h-9z M9.5 1.5v3h3" fill="none" stroke="currentColor" />
    </svg>
  );
}

function PanelHeaderLine(props: { header: PanelHeader; paletteKey: string }) {
  const { t } = useLocalization();
  const { header } = props;
  const legendStyle = { background: paletteCssGradient(resolvePalette(props.paletteKey)) };
  return (
    <div className="panel-header" style={{ height: PANEL_HEADER_HEIGHT_PX }}>
      <span className="panel-title">{t(header.titleKey as TranslationKey)}</span>
      {header.showAmplitudeLegend && (
        <span
          className="amplitude-legend"
          role="img"
          aria-label={t("aria.spectrogramAmplitude")}
          style={legendStyle}
        />
      )}
      {header.tags.map((tag, index) => (
        <span key={index} className="panel-tag">
          {tag}
        </span>
      ))}
    </div>
  );
}

interface PanelBoxProps {
  readonly top: number;
  readonly height: number;
  readonly width: number;
  readonly header: PanelHeader;
  readonly paletteKey: string;
  readonly axisLabel: string;
  readonly kind: "spectrogram" | "oscillogram";
  readonly channel: number;
  readonly timeLabels: readonly [string, string];
  readonly children?: ReactNode;
}

/** One panel: header, axis column and drawing area with its canvas, then the time axis. */
function PanelBox(props: PanelBoxProps) {
  const columns = panelColumns(props.width);
  const canvasHeight = Math.max(
    0,
    Math.floor(props.height - PANEL_HEADER_HEIGHT_PX - TIME_AXIS_HEIGHT_PX - 2),
  );
  const canvasWidth = Math.floor(columns.canvasWidth);
  return (
    <div className="graph-panel" style={{ top: props.top, height: props.height }}>
      <PanelHeaderLine header={props.header} paletteKey={props.paletteKey} />
      <div className="panel-row" style={{ height: canvasHeight + 2 }}>
        <div className="panel-axis" style={{ width: columns.axisWidth }}>
          <span className="panel-axis-label">{props.axisLabel}</span>
        </div>
        <div
          className="drawing-area"
          style={{ left: columns.drawingLeft, width: columns.drawingWidth }}
        >
          <canvas
            className="panel-canvas"
            data-panel={props.kind}
            data-channel={props.channel}
            width={canvasWidth}
            height={canvasHeight}
            // The drawing sets the pixel size; the displayed size stays the layout's.
            style={{ width: canvasWidth, height: canvasHeight }}
          />
          {props.children}
        </div>
      </div>
      <div
        className="time-axis"
        style={{
          marginLeft: columns.drawingLeft,
          width: columns.drawingWidth,
          height: TIME_AXIS_HEIGHT_PX,
        }}
      >
        <span>{props.timeLabels[0]}</span>
        <span>{props.timeLabels[1]}</span>
      </div>
    </div>
  );
}

function GraphArea(props: GraphStageProps) {
  const { t } = useLocalization();
  const areaRef = useRef<HTMLDivElement>(null);
  const { width, height } = useElementSize(areaRef);
  const { document, viewport, settings } = props;
  const factor = frequencyInterpretationFactor(
    settings.soundFormatSampleRate,
    document.sampleRate,
    settings.timeExpansionFactor,
  );
  const display = createDisplayFormatters(factor, formatClock, formatFrequency);
  const band = {
    frequencyMin: viewport.frequencyMin,
    frequencyMax: viewport.frequencyMax,
    displayFrequency: (hertz: number) => display.displayFrequency(hertz),
  };
  const blank = (document.channels[0]?.length ?? 0) === 0;
  const columns = panelColumns(width);
  const trackWidth = Math.max(0, columns.drawingWidth - 2 * NAVIGATION_BUTTON_WIDTH_PX);
  const graphsHeight = Math.max(0, height - NAVIGATION_BAR_HEIGHT_PX - 8);

  let panels: ReactNode;
  if (blank) {
    panels = (
      <PanelBox
        paletteKey={settings.spectrogramPalette}
        top={0}
        height={graphsHeight}
        width={width}
        header={placeholderPanelHeader(settings, band)}
        axisLabel={t("workspace.channel.mono")}
        kind="spectrogram"
        channel={0}
        timeLabels={["00:00.000", "00:00.000"]}
      >
        <span className="blank-canvas-text">{t("workspace.blankWav")}</span>
      </PanelBox>
    );
  } else {
    const entries = panelEntries(
      visibleChannelEntries(document.channels, settings),
      document.channels.length,
    );
    const pairs = layoutChannelPairs(graphsHeight, entries.length, props.graphs);
    const end = visibleEnd(viewport, document.duration);
    const timeLabels = [display.displayTime(viewport.start), display.displayTime(end)] as const;
    panels = entries.flatMap((entry, index) => {
      const pair = pairs[index];
      const boxes: ReactNode[] = [];
      if (pair.waveform !== null) {
        boxes.push(
          <PanelBox
            paletteKey={settings.spectrogramPalette}
            key={`oscillogram-${entry.channel}`}
            {...pair.waveform}
            width={width}
            header={oscillogramPanelHeader(entry.label, settings, {
              viewStart: viewport.start,
              visibleEnd: end,
              displayTime: (time) => display.displayTime(time),
            })}
            axisLabel={entry.label}
            kind="oscillogram"
            channel={entry.channel}
            timeLabels={timeLabels}
          />,
        );
      }
      if (pair.spectrogram !== null) {
        boxes.push(
          <PanelBox
            paletteKey={settings.spectrogramPalette}
            key={`spectrogram-${entry.channel}`}
            {...pair.spectrogram}
            width={width}
            header={spectrogramPanelHeader(entry.label, settings, band)}
            axisLabel={entry.label}
            kind="spectrogram"
            channel={entry.channel}
            timeLabels={timeLabels}
          />,
        );
      }
      return boxes;
    });
  }

  return (
    <div className="graph-area" ref={areaRef}>
      <div className="graph-panels" style={{ height: graphsHeight }}>
        {panels}
      </div>
      <NavigationBarView
        view={viewport}
        documentDuration={document.duration}
        disabled={blank}
        trackWidth={trackWidth}
        left={columns.drawingLeft}
        onShift={props.onShift}
        onSetStart={props.onSetStart}
      />
    </div>
  );
}
