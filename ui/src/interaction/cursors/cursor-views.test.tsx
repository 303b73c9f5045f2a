import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { createDisplayFormatters } from "../../analysis/interpretation";
import { formatClock, formatFrequency } from "../../i18n/formatters";
import { LocalizationProvider } from "../../i18n/localization-context";
import type { Language } from "../../i18n/translate";
import { INITIAL_CURSOR_STATE, type CursorState } from "./cursor-state";
import { CursorOverlay } from "./cursor-overlay";
import { MeasurementBar } from "./measurement-bar";
import { SelectionTooltip } from "./selection-tooltip";
import { idleCursorStore, TEST_VIEW } from "./cursor-test-support";

const DISPLAY = createDisplayFormatters(10, formatClock, formatFrequency);

function playheadAt(currentTime: number) {
  return {
    subscribe: () => () => undefined,
    getSnapshot: () => ({ currentTime, showPlaybackMarker: true }),
  };
}

const MEASURING: CursorState = {
  ...INITIAL_CURSOR_STATE,
  mode: "measure",
  temporalSelection: { start: 4, end: 7, channel: 0, frequencyMin: 20_000, frequencyMax: 60_000 },
  measurementStart: { time: 4, frequency: 60_000 },
  measurementGraph: "spectrogram",
  hoverPoint: { time: 7, frequency: 20_000 },
};

function render(language: Language, state: CursorState, view: "overlay" | "bar" | "tooltip") {
  const store = idleCursorStore(state);
  const content = {
    overlay: (
      <CursorOverlay
        store={store}
        graph="spectrogram"
        channel={0}
        viewport={TEST_VIEW}
        display={DISPLAY}
        playhead={playheadAt(7)}
      />
    ),
    bar: (
      <MeasurementBar
        store={store}
        display={DISPLAY}
        playhead={playheadAt(12.5)}
        documentDuration={80}
        heterodyneFrequency={null}
      />
    ),
    tooltip: <SelectionTooltip store={store} display={DISPLAY} />,
  }[view];
  return renderToStaticMarkup(
    <LocalizationProvider language={language}>{content}</LocalizationProvider>,
  );
}

describe("cursor overlay", () => {
  it("places the band and the handles in percent and names the handles", () => {
    const markup = render("fr", { ...MEASURING, measurementStart: null }, "overlay");
    expect(markup).toContain(
      'class="cursor-selection" aria-hidden="true" style="left:20%;width:30%;top:40%;height:40%"',
    );
    expect(markup).toContain(
      'role="separator" aria-orientation="vertical" aria-label="Début de la sélection"',
    );
    expect(markup).toContain('aria-label="Fin de la sélection"');
  });

  it.each([
    ["en", "Time 00:00.40000 <b>600.00 kHz</b>"],
    ["fr", "Temps 00:00.40000 <b>600.00 kHz</b>"],
  ] as const)("writes the measure tooltip in %s", (language, text) => {
    expect(render(language, MEASURING, "overlay")).toContain(text);
  });
});

describe("measurement bar", () => {
  it("labels every readout of a time-frequency selection and offers Clear", () => {
    const markup = render("en", MEASURING, "bar");
    expect(markup).toContain('role="group" aria-label="Measurements"');
    for (const text of [
      "<output>00:01.250</output> / <output>00:08.000</output>",
      "Cursor: <output>00:00.70000</output>",
      "Frequency: <output>200.00 kHz</output>",
      "Selection: <output>00:00.40000</output> to <output>00:00.70000</output>",
      "Duration Δt: <output>300.00 ms</output>",
      "Bandwidth Δf: <output>400.00 kHz</output>",
      ">Clear</button>",
    ]) {
      expect(markup).toContain(text);
    }
    expect(markup).not.toContain("Selection duration:");
    expect(markup).not.toContain("Heterodyne:");
  });
});

it("shows the selection tooltip beside the pointer with the selection's bounds", () => {
  const state: CursorState = {
    ...INITIAL_CURSOR_STATE,
    selectionTooltip: { x: 100, y: 40, time: 5, frequency: null },
    temporalSelection: { start: 4, end: 7, channel: null },
  };
  expect(render("fr", state, "tooltip")).toBe(
    '<div class="cursor-tooltip selection-tooltip" role="tooltip" style="left:112px;top:52px">' +
      "<div>00:00.50000</div><div>Début 00:00.40000</div><div>Fin 00:00.70000</div><div><b>300.00 ms</b></div></div>",
  );
});
