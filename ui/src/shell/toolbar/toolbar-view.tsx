// The toolbar above the graphs: icon and badge buttons with their tooltips, accessible names and
// states, then the threshold and contrast sliders. Enabling comes from the button table and
// actions from the command table; the view only draws and forwards clicks.

import {
  FilePlus,
  FolderOpen,
  Maximize2,
  MousePointer2,
  Pause,
  Play,
  Ruler,
  Save,
  Scan,
  Settings,
  Sheet,
  SkipBack,
  SkipForward,
  Square,
  Undo2,
  ZoomIn,
  ZoomOut,
  type LucideIcon,
} from "lucide-react";
import { useSyncExternalStore, type CSSProperties, type ReactNode } from "react";
import { canZoomOut } from "../../analysis/viewport";
import { useLocalization } from "../../i18n/localization-context";
import type { CursorState } from "../../interaction/cursors/cursor-state";
import { useCursorSlice } from "../../interaction/cursors/use-cursor-state";
import type { MainWindowParts } from "../main-window-assembly";
import type { MenuFacts } from "../menus/menu-enabling";
import type { SettingsStore } from "../settings/settings-store";
import {
  TOOLBAR_LAYOUT,
  toolbarButtonState,
  type ToolbarButtonId,
  type ToolbarFacts,
} from "./toolbar-buttons";
import {
  CONTRAST_SLIDER,
  sliderFillPercent,
  THRESHOLD_SLIDER,
  type SliderSpec,
} from "./toolbar-sliders";
import "./toolbar.css";

const ICON_SIZE = 18;

function icon(Icon: LucideIcon): ReactNode {
  return <Icon size={ICON_SIZE} aria-hidden="true" focusable="false" />;
}

function badge(text: string): ReactNode {
  return (
    <span className="toolbar-badge" aria-hidden="true">
      {text}
    </span>
  );
}

function settingsBadge(text: string): ReactNode {
  return (
    <span className="toolbar-gear" aria-hidden="true">
      {icon(Settings)}
      <span className="toolbar-gear-badge">{text}</span>
    </span>
  );
}

function face(id: ToolbarButtonId, playing: boolean): ReactNode {
  switch (id) {
    case "new-file":
      return icon(FilePlus);
    case "open-file":
      return icon(FolderOpen);
    case "save":
      return icon(Save);
    case "undo":
      return icon(Undo2);
    case "play-pause":
      return icon(playing ? Pause : Play);
    case "stop":
      return icon(Square);
    case "previous-file":
      return icon(SkipBack);
    case "next-file":
      return icon(SkipForward);
    case "select-cursor":
      return icon(MousePointer2);
    case "measure-cursor":
      return icon(Ruler);
    case "zoom-in":
      return icon(ZoomIn);
    case "zoom-out":
      return icon(ZoomOut);
    case "zoom-selection":
      return icon(Scan);
    case "full-view":
      return icon(Maximize2);
    case "analysis-table":
      return icon(Sheet);
    case "heterodyne":
      return badge("He");
    case "both-graphs":
      return (
        <span className="toolbar-badge split" aria-hidden="true">
          <span>O</span>
          <span>S</span>
        </span>
      );
    case "spectrogram-only":
      return badge("S");
    case "waveform-only":
      return badge("O");
    case "power-spectrum":
      return badge("PS");
    case "spectrogram-settings":
      return settingsBadge("S");
    case "oscillogram-settings":
      return settingsBadge("O");
    case "power-settings":
      return settingsBadge("PS");
  }
}

const cursorModeOf = (state: CursorState) => state.mode;

/** The menus' facts and the states only the toolbar shows, read from their stores. */
function useToolbarFacts(parts: MainWindowParts, menuFacts: MenuFacts): ToolbarFacts {
  const { frame, playback, session } = parts;
  const frameState = useSyncExternalStore(frame.subscribe, frame.getSnapshot);
  const document = useSyncExternalStore(
    frame.document.store.subscribe,
    frame.document.store.getSnapshot,
  );
  const listening = useSyncExternalStore(playback.subscribe, playback.getListeningSnapshot);
  const cursorMode = useCursorSlice(frame.cursors, cursorModeOf);
  const windows = useSyncExternalStore(
    session.otherWindows.subscribe,
    session.otherWindows.getSnapshot,
  );
  return {
    ...menuFacts,
    playing: listening.isPlaying,
    playheadShown: listening.showPlaybackMarker,
    cursorMode,
    canZoomOut: canZoomOut(frameState.viewport, document.duration, document.sampleRate),
    tableOpen: windows.analysisTableOpen,
    powerSpectrumOpen: windows.powerSpectrumOpen,
    heterodyneOn: listening.heterodyneEnabled,
    spectrogramShown: frameState.graphs.showSpectrogram,
    waveformShown: frameState.graphs.showWaveform,
  };
}

export function Toolbar(props: { parts: MainWindowParts; menuFacts: MenuFacts }) {
  const { parts } = props;
  const { commands } = parts.toolbar;
  const { t } = useLocalization();
  const facts = useToolbarFacts(parts, props.menuFacts);
  return (
    <div className="toolbar" role="toolbar" aria-label={t("toolbar.aria")}>
      {TOOLBAR_LAYOUT.map((id, index) => {
        if (id === "divider") {
          return <span key={`divider-${index}`} className="toolbar-divider" role="separator" />;
        }
        const command = commands[id];
        const state = toolbarButtonState(id, facts, command !== undefined);
        const text = t(state.text);
        return (
          <button
            key={id}
            type="button"
            className={state.selected ? "toolbar-button selected" : "toolbar-button"}
            title={text}
            aria-label={text}
            aria-pressed={state.pressed}
            disabled={!state.enabled}
            onClick={command}
          >
            {face(id, facts.playing)}
          </button>
        );
      })}
      <ToolbarSliders settings={parts.settings} />
    </div>
  );
}

function ToolbarSliders(props: { settings: SettingsStore }) {
  const { settings } = props;
  const applied = useSyncExternalStore(settings.subscribe, settings.getSnapshot).applied;
  return (
    <div className="toolbar-sliders">
      <ToolbarSlider
        spec={THRESHOLD_SLIDER}
        value={applied.threshold}
        onChange={(value) => settings.setThreshold(value)}
      />
      <ToolbarSlider
        spec={CONTRAST_SLIDER}
        value={applied.spectrogramContrast}
        onChange={(value) => settings.setSpectrogramContrast(value)}
      />
    </div>
  );
}

function ToolbarSlider(props: { spec: SliderSpec; value: number; onChange(value: number): void }) {
  const { spec, value } = props;
  const { t } = useLocalization();
  const fill = sliderFillPercent(value, spec.min, spec.max);
  const style = { "--slider-fill": `${fill}%` } as CSSProperties;
  return (
    <label className="toolbar-slider" title={t(spec.title)}>
      <span className="toolbar-slider-label">{t(spec.label)}</span>
      <input
        type="range"
        min={spec.min}
        max={spec.max}
        step={1}
        value={value}
        style={style}
        onChange={(event) => props.onChange(Number(event.currentTarget.value))}
      />
      <output className="toolbar-slider-value">{`${value}${spec.unit}`}</output>
    </label>
  );
}
