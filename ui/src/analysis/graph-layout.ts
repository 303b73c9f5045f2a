// Which channels and which graphs the main window shows, the layout switches that change them,
// and the geometry of the graph area (channel pairs, oscillogram and spectrogram shares, the
// axis column). Pure values; the switches never touch the view window.

export interface ChannelSwitches {
  readonly showLeftChannel: boolean;
  readonly showRightChannel: boolean;
}

export interface GraphSwitches {
  readonly showSpectrogram: boolean;
  readonly showWaveform: boolean;
}

export const INITIAL_GRAPH_SWITCHES: GraphSwitches = { showSpectrogram: true, showWaveform: false };

export interface ChannelEntry<T> {
  /** Position of the channel in the document. */
  readonly index: number;
  readonly channel: T;
}

export interface PanelEntry {
  readonly channel: number;
  readonly label: string;
}

/** The document's channels in order, without the left or right one when it is switched off. */
export function visibleChannelEntries<T>(
  channels: readonly T[],
  switches: ChannelSwitches,
): ChannelEntry<T>[] {
  return channels
    .map((channel, index) => ({ index, channel }))
    .filter(
      ({ index }) =>
        (index !== 0 || switches.showLeftChannel) && (index !== 1 || switches.showRightChannel),
    );
}

/** Channel labels are the same in every interface language. */
export function channelLabel(index: number, channelCount: number): string {
  if (channelCount === 1) return "Mono";
  if (index === 0) return "Gauche";
  if (index === 1) return "Droit";
  return `Canal ${index + 1}`;
}

export function panelEntries(
  visible: readonly { readonly index: number }[],
  channelCount: number,
): PanelEntry[] {
  return visible.map(({ index }) => ({ channel: index, label: channelLabel(index, channelCount) }));
}

/** Left channel alone; needs a channel. Returns the switches unchanged when it cannot apply. */
export function showLeftOnly(switches: ChannelSwitches, channelCount: number): ChannelSwitches {
  return channelCount >= 1 ? { showLeftChannel: true, showRightChannel: false } : switches;
}

/** Right channel alone; needs two channels. */
export function showRightOnly(switches: ChannelSwitches, channelCount: number): ChannelSwitches {
  return channelCount >= 2 ? { showLeftChannel: false, showRightChannel: true } : switches;
}

/** Both channels; needs two channels. */
export function showBothChannels(switches: ChannelSwitches, channelCount: number): ChannelSwitches {
  return channelCount >= 2 ? { showLeftChannel: true, showRightChannel: true } : switches;
}

export function showSpectrogramOnly(): GraphSwitches {
  return { showSpectrogram: true, showWaveform: false };
}

export function showWaveformOnly(): GraphSwitches {
  return { showSpectrogram: false, showWaveform: true };
}

export function showBothGraphs(): GraphSwitches {
  return { showSpectrogram: true, showWaveform: true };
}

export const GRAPH_GAP_PX = 8;
export const AXIS_COLUMN_WIDTH_PX = 45;
export const DRAWING_AREA_BORDER_PX = 1;

export interface VerticalBox {
  readonly top: number;
  readonly height: number;
}

export interface ChannelPairLayout extends VerticalBox {
  readonly waveform: VerticalBox | null;
  readonly spectrogram: VerticalBox | null;
}

/**
 * Stacks one pair per panel entry in `height` pixels (the area above the navigation bar), equal
 * shares 8 pixels apart. In a pair the oscillogram comes first; with both graphs it takes one
 * third and the spectrogram two thirds of what remains after the gap between them.
 */
export function layoutChannelPairs(
  height: number,
  pairCount: number,
  graphs: GraphSwitches,
): ChannelPairLayout[] {
  if (pairCount <= 0) return [];
  const pairHeight = Math.max(0, (height - GRAPH_GAP_PX * (pairCount - 1)) / pairCount);
  const both = graphs.showWaveform && graphs.showSpectrogram;
  const shared = Math.max(0, pairHeight - (both ? GRAPH_GAP_PX : 0));
  const waveformHeight = both ? shared / 3 : graphs.showWaveform ? shared : 0;
  const spectrogramHeight = both ? shared - waveformHeight : graphs.showSpectrogram ? shared : 0;

  return Array.from({ length: pairCount }, (_, i) => {
    const top = i * (pairHeight + GRAPH_GAP_PX);
    const waveform = graphs.showWaveform ? { top, height: waveformHeight } : null;
    const spectrogramTop = both ? top + waveformHeight + GRAPH_GAP_PX : top;
    const spectrogram = graphs.showSpectrogram
      ? { top: spectrogramTop, height: spectrogramHeight }
      : null;
    return { top, height: pairHeight, waveform, spectrogram };
  });
}

export interface PanelColumns {
  readonly axisWidth: number;
  /** Left edge of the drawing area, where the time axis and navigation bar also start. */
  readonly drawingLeft: number;
  /** Width of the drawing area including its border. */
  readonly drawingWidth: number;
  /** Width of the canvas inside the border. */
  readonly canvasWidth: number;
}

/** The axis column at the left, then the drawing area after a gap, for a panel `width` wide. */
export function panelColumns(width: number): PanelColumns {
  const drawingLeft = AXIS_COLUMN_WIDTH_PX + GRAPH_GAP_PX;
  const drawingWidth = Math.max(0, width - drawingLeft);
  return {
    axisWidth: AXIS_COLUMN_WIDTH_PX,
    drawingLeft,
    drawingWidth,
    canvasWidth: Math.max(0, drawingWidth - 2 * DRAWING_AREA_BORDER_PX),
  };
}
