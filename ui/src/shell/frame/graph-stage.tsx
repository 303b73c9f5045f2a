// What the graph stage shows: the welcome card without a document, the blank panel for a
// document without samples, or the graph area with one canvas per shown panel, laid out by the
// graph-layout module, with their axes, grids and headers, and the navigation bar. The
// spectrogram and oscillogram draw into the canvases; nothing is drawn here.

import {
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type ReactNode,
  type RefObject,
} from "react";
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
import {
  OSCILLOGRAM_GRID_POSITIONS,
  axisFractions,
  frequencyTicks,
  horizontalGrid,
  horizontalGridPositions,
  verticalGridPositions,
} from "../../analysis/spectrogram-axes";
import {
  oscillogramPanelHeader,
  placeholderPanelHeader,
  spectrogramPanelHeader,
  type PanelHeader,
} from "../../analysis/panel-header";
import { visibleEnd, type ShiftDirection, type Viewport } from "../../analysis/viewport";
import { drawnFrequencyBand } from "../../analysis/graph-drawing/plan-sources";
import type { AudioDocumentState } from "../../document/audio-document-store";
import { formatClock, formatFrequency } from "../../i18n/formatters";
import { useLocalization } from "../../i18n/localization-context";
import type { AppliedSettings } from "../../settings/settings-types";
import { CursorOverlay } from "../../interaction/cursors/cursor-overlay";
import type { PlayheadSource } from "../../interaction/cursors/playhead-line";
import { HeterodyneLine } from "../../interaction/heterodyne/heterodyne-line";
import type { CursorStore } from "../../interaction/cursors/cursor-store";
import { MeasurementBar } from "../../interaction/cursors/measurement-bar";
import { NavigationBarView } from "./navigation-bar-view";
import {
  AmplitudeAxisTicks,
  AmplitudeLegend,
  FrequencyAxisTicks,
  GridOverlay,
  TimeAxis,
  type AmplitudeLegendProps,
} from "./panel-axes";

/** Heights of a panel's header line (which holds the legend) and time axis, and of the navigation bar. */
export const PANEL_HEADER_HEIGHT_PX = 30;
export const TIME_AXIS_HEIGHT_PX = 18;
export const NAVIGATION_BAR_HEIGHT_PX = 25;
export const MEASUREMENT_BAR_HEIGHT_PX = 26;

export interface GraphStageProps {
  readonly document: AudioDocumentState;
  readonly viewport: Viewport;
  readonly graphs: GraphSwitches;
  readonly settings: AppliedSettings;
  readonly cursors: CursorStore;
  /** The heard time and whether the playhead is drawn; the playhead follows it by itself. */
  readonly playhead: PlayheadSource;
  /** Hertz on the shown scale while heterodyne listening is on, else null. */
  readonly heterodyneFrequency: number | null;
  /** A wheel turn over a spectrogram, with the top of the drawn band (stored scale). */
  onHeterodyneWheel(
    wheel: { readonly deltaY: number; readonly shiftKey: boolean },
    viewFrequencyMax: number,
  ): boolean;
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

function PanelHeaderLine(props: { header: PanelHeader; legend: AmplitudeLegendProps }) {
  const { t } = useLocalization();
  const { header } = props;
  return (
    <div className="panel-header" style={{ height: PANEL_HEADER_HEIGHT_PX }}>
      <span className="panel-title">{t(header.titleKey)}</span>
      <span className="panel-tags">
        {header.showAmplitudeLegend && <AmplitudeLegend {...props.legend} />}
        {header.tags.map((tag, index) => (
          <span key={index} className="panel-tag">
            {tag}
          </span>
        ))}
      </span>
    </div>
  );
}

/** Grid lines of one panel, in percent; null when neither grid is on. */
interface PanelGrid {
  readonly horizontal: readonly number[];
  readonly vertical: readonly number[];
  readonly color: string;
  readonly opacity: number;
}

interface PanelBoxProps {
  readonly top: number;
  readonly height: number;
  readonly width: number;
  readonly header: PanelHeader;
  readonly legend: AmplitudeLegendProps;
  readonly kind: "spectrogram" | "oscillogram";
  readonly channel: number;
  readonly axisTicks: ReactNode;
  readonly grid: PanelGrid | null;
  readonly timeFractions: readonly number[];
  readonly timeLabel: (fraction: number) => string;
  readonly children?: ReactNode;
}

/** Height of the drawing area of a panel `height` pixels high, inside its 1-pixel border. */
function canvasHeightOf(height: number): number {
  return Math.max(0, Math.floor(height - PANEL_HEADER_HEIGHT_PX - TIME_AXIS_HEIGHT_PX - 2));
}

/** One panel: header, axis column and drawing area with its canvas, then the time axis. */
function PanelBox(props: PanelBoxProps) {
  const columns = panelColumns(props.width);
  const canvasHeight = canvasHeightOf(props.height);
  const canvasWidth = Math.floor(columns.canvasWidth);
  // The print layout scales the row of axis and drawing area to the page's width from these.
  const measures = {
    "--panel-width": props.width,
    "--axis-width": columns.axisWidth,
    "--drawing-left": columns.drawingLeft,
  } as CSSProperties;
  return (
    <div
      className="graph-panel"
      data-panel={props.kind}
      data-channel={props.channel}
      style={{ top: props.top, height: props.height, ...measures }}
    >
      <PanelHeaderLine header={props.header} legend={props.legend} />
      <div className="panel-row" style={{ height: canvasHeight + 2 }}>
        <div className="panel-axis" style={{ width: columns.axisWidth }}>
          {props.axisTicks}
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
          {props.grid !== null && (
            <GridOverlay width={canvasWidth} height={canvasHeight} {...props.grid} />
          )}
          {props.children}
        </div>
      </div>
      <TimeAxis
        left={columns.drawingLeft}
        width={columns.drawingWidth}
        height={TIME_AXIS_HEIGHT_PX}
        fractions={props.timeFractions}
        label={props.timeLabel}
      />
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
  const legend = {
    threshold: settings.threshold,
    contrast: settings.spectrogramContrast,
    palette: settings.spectrogramPalette,
  };
  const blank = (document.channels[0]?.length ?? 0) === 0;
  const columns = panelColumns(width);
  const trackWidth = Math.max(0, columns.drawingWidth - 2 * NAVIGATION_BUTTON_WIDTH_PX);
  const graphsHeight = Math.max(
    0,
    height - NAVIGATION_BAR_HEIGHT_PX - MEASUREMENT_BAR_HEIGHT_PX - 8,
  );
  const timeFractions = axisFractions(columns.drawingWidth > 0 ? columns.drawingWidth : null);
  const timeLabel = (fraction: number) =>
    display.displayTime(viewport.start + viewport.duration * fraction);

  let panels: ReactNode;
  if (blank) {
    panels = (
      <PanelBox
        legend={legend}
        top={0}
        height={graphsHeight}
        width={width}
        header={placeholderPanelHeader(settings, band)}
        kind="spectrogram"
        channel={0}
        axisTicks={null}
        grid={null}
        timeFractions={timeFractions}
        timeLabel={() => "00:00.000"}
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
    const drawn = drawnFrequencyBand(viewport, document.sampleRate);
    const firstSpectrogram = pairs[0]?.spectrogram;
    const ticks = frequencyTicks(
      drawn.frequencyMin,
      drawn.frequencyMax,
      factor,
      firstSpectrogram ? canvasHeightOf(firstSpectrogram.height) : null,
    );
    const vertical = settings.showVerticalGrid
      ? verticalGridPositions(settings.gridTimeStep, viewport.duration)
      : [];
    const gridOf = (horizontal: readonly number[]): PanelGrid | null =>
      horizontal.length === 0 && vertical.length === 0
        ? null
        : { horizontal, vertical, color: settings.gridColor, opacity: settings.gridOpacity };
    const spectrogramGrid = gridOf(
      settings.showHorizontalGrid
        ? horizontalGridPositions(
            horizontalGrid(
              drawn.frequencyMin,
              drawn.frequencyMax,
              factor,
              settings.gridFrequencyStep,
            ),
          )
        : [],
    );
    const oscillogramGrid = gridOf(settings.showHorizontalGrid ? OSCILLOGRAM_GRID_POSITIONS : []);
    const shared = { width, legend, timeFractions, timeLabel };
    const heterodyneWheel = (wheel: { readonly deltaY: number; readonly shiftKey: boolean }) =>
      props.onHeterodyneWheel(wheel, drawn.frequencyMax);
    const overlay = (graph: "spectrogram" | "waveform", channel: number) => (
      <CursorOverlay
        store={props.cursors}
        graph={graph}
        channel={channel}
        viewport={{ ...viewport, ...drawn }}
        display={display}
        playhead={props.playhead}
        heterodyneLine={
          graph === "spectrogram" && props.heterodyneFrequency !== null ? (
            <HeterodyneLine
              frequency={props.heterodyneFrequency}
              interpretationFactor={factor}
              view={drawn}
            />
          ) : null
        }
        onWheel={graph === "spectrogram" ? heterodyneWheel : undefined}
      />
    );
    panels = entries.flatMap((entry, index) => {
      const pair = pairs[index];
      const boxes: ReactNode[] = [];
      if (pair.waveform !== null) {
        boxes.push(
          <PanelBox
            key={`oscillogram-${entry.channel}`}
            {...shared}
            {...pair.waveform}
            header={oscillogramPanelHeader(entry.label, settings, {
              viewStart: viewport.start,
              visibleEnd: end,
              displayTime: (time) => display.displayTime(time),
            })}
            kind="oscillogram"
            channel={entry.channel}
            axisTicks={<AmplitudeAxisTicks />}
            grid={oscillogramGrid}
          >
            {overlay("waveform", entry.channel)}
          </PanelBox>,
        );
      }
      if (pair.spectrogram !== null) {
        boxes.push(
          <PanelBox
            key={`spectrogram-${entry.channel}`}
            {...shared}
            {...pair.spectrogram}
            header={spectrogramPanelHeader(entry.label, settings, band)}
            kind="spectrogram"
            channel={entry.channel}
            axisTicks={<FrequencyAxisTicks ticks={ticks} />}
            grid={spectrogramGrid}
          >
            {overlay("spectrogram", entry.channel)}
          </PanelBox>,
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
      <div
        className="measurement-bar-row"
        style={{ height: MEASUREMENT_BAR_HEIGHT_PX, paddingLeft: columns.drawingLeft }}
      >
        <MeasurementBar
          store={props.cursors}
          display={display}
          playhead={props.playhead}
          documentDuration={document.duration}
          heterodyneFrequency={props.heterodyneFrequency}
        />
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
