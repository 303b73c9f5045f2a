// Colours of the graph areas for the light and dark themes. Choosing the theme is the
// window frame's business; the spectrogram image itself does not depend on it.

export type GraphTheme = "light" | "dark";

/** The cleared canvas and the drawing area behind it. */
export const GRAPH_BACKGROUND: Readonly<Record<GraphTheme, string>> = {
  light: "#ffffff",
  dark: "#111824",
};

export interface WaveformTheme {
  readonly backgroundColor: string;
  readonly channelColors: readonly [string, string];
  readonly zeroLineColor: string;
}

export const WAVEFORM_THEMES: Readonly<Record<GraphTheme, WaveformTheme>> = {
  light: {
    backgroundColor: GRAPH_BACKGROUND.light,
    channelColors: ["#267f9f", "#7a55b5"],
    zeroLineColor: "#d7e1e8",
  },
  dark: {
    backgroundColor: GRAPH_BACKGROUND.dark,
    channelColors: ["#69d5fb", "#c4a7ff"],
    zeroLineColor: "#394a5b",
  },
};

/**
 * The waveform colour follows the panel's position among the visible channels, not the
 * channel's index; positions without a colour of their own take the first.
 */
export function waveformChannelColor(theme: WaveformTheme, panelPosition: number): string {
  return theme.channelColors[panelPosition] ?? theme.channelColors[0];
}
