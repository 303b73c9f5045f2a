import { describe, expect, it } from "vitest";
import {
  oscillogramPanelHeader,
  placeholderPanelHeader,
  spectrogramPanelHeader,
} from "./panel-header";

const settings = { fftSize: 512, windowKind: "hann", overlap: 25 };
// Factor 10: the shown frequency is ten times the stored one, the shown time a tenth.
const band = {
  frequencyMin: 0,
  frequencyMax: 19_200,
  displayFrequency: (f: number) => `${(f * 10) / 1000} kHz`,
};

describe("panel headers", () => {
  it("names the spectrogram panel's channel, settings and displayed band", () => {
    expect(spectrogramPanelHeader("Droit", settings, band)).toEqual({
      titleKey: "workspace.spectrogramTitle",
      showAmplitudeLegend: true,
      tags: ["Droit", "FFT 512", "hann", "25 %", "0 kHz - 192 kHz"],
    });
  });

  it("ends the oscillogram panel's tags with the displayed time range, without legend", () => {
    const range = { viewStart: 10, visibleEnd: 12.5, displayTime: (t: number) => `${t / 10} s` };
    expect(oscillogramPanelHeader("Mono", settings, range)).toEqual({
      titleKey: "workspace.oscillogramTitle",
      showAmplitudeLegend: false,
      tags: ["Mono", "FFT 512", "hann", "25 %", "1 s - 1.25 s"],
    });
  });

  it("leaves the channel out of the blank placeholder and joins its band with a dash", () => {
    expect(placeholderPanelHeader(settings, band).tags).toEqual([
      "FFT 512",
      "hann",
      "25 %",
      "0 kHz — 192 kHz",
    ]);
  });
});
