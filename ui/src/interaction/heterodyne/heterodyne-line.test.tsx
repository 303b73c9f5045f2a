import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { HeterodyneLine } from "./heterodyne-line";

describe("heterodyne reference line", () => {
  it.each([
    // 40 kHz shown on a ×10 file whose view spans 0–16 kHz stored: a quarter from the bottom.
    { frequency: 40000, factor: 10, view: { frequencyMin: 0, frequencyMax: 16000 }, top: "75%" },
    { frequency: 40000, factor: 1, view: { frequencyMin: 20000, frequencyMax: 60000 }, top: "50%" },
  ])("stands at $top for $frequency Hz with its value", ({ frequency, factor, view, top }) => {
    const markup = renderToStaticMarkup(
      <HeterodyneLine frequency={frequency} interpretationFactor={factor} view={view} />,
    );
    expect(markup).toContain(`style="top:${top}"`);
    expect(markup).toContain(">40.00 kHz<");
  });
});
