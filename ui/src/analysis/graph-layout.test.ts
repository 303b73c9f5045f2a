import { describe, expect, it } from "vitest";
import {
  layoutChannelPairs,
  panelColumns,
  panelEntries,
  showBothChannels,
  showLeftOnly,
  showRightOnly,
  visibleChannelEntries,
  type ChannelSwitches,
} from "./graph-layout";

const BOTH: ChannelSwitches = { showLeftChannel: true, showRightChannel: true };

function panels(channelCount: number, switches: ChannelSwitches) {
  const channels = Array.from({ length: channelCount }, (_, i) => `samples ${i}`);
  return panelEntries(visibleChannelEntries(channels, switches), channelCount);
}

describe("channel and panel entries", () => {
  it.each([
    { count: 1, switches: BOTH, expected: [[0, "Mono"]] },
    {
      count: 2,
      switches: BOTH,
      expected: [
        [0, "Gauche"],
        [1, "Droit"],
      ],
    },
    {
      count: 2,
      switches: { showLeftChannel: false, showRightChannel: true },
      expected: [[1, "Droit"]],
    },
    { count: 1, switches: { showLeftChannel: false, showRightChannel: true }, expected: [] },
    {
      count: 4,
      switches: { showLeftChannel: false, showRightChannel: false },
      expected: [
        [2, "Canal 3"],
        [3, "Canal 4"],
      ],
    },
  ])("labels $count channels with $switches", ({ count, switches, expected }) => {
    expect(panels(count, switches).map((p) => [p.channel, p.label])).toEqual(expected);
  });

  it("keeps each visible channel's samples with its index", () => {
    const entries = visibleChannelEntries(["L", "R", "C"], {
      showLeftChannel: false,
      showRightChannel: true,
    });
    expect(entries).toEqual([
      { index: 1, channel: "R" },
      { index: 2, channel: "C" },
    ]);
  });
});

describe("channel switches", () => {
  const leftHidden: ChannelSwitches = { showLeftChannel: false, showRightChannel: true };
  it.each([
    {
      label: "left only with one channel",
      apply: showLeftOnly,
      count: 1,
      expected: { showLeftChannel: true, showRightChannel: false },
    },
    { label: "left only without channels", apply: showLeftOnly, count: 0, expected: leftHidden },
    { label: "right only with one channel", apply: showRightOnly, count: 1, expected: leftHidden },
    { label: "right only with two channels", apply: showRightOnly, count: 2, expected: leftHidden },
    { label: "both with one channel", apply: showBothChannels, count: 1, expected: leftHidden },
    { label: "both with two channels", apply: showBothChannels, count: 2, expected: BOTH },
  ])("$label", ({ apply, count, expected }) => {
    expect(apply(leftHidden, count)).toEqual(expected);
  });
});

describe("graph area geometry", () => {
  it("stacks two pairs with both graphs in thirds, 8 px apart", () => {
    // 2 pairs in 424 px: 208 px each; inside a pair 200 px shared 1:2 after the gap.
    const pairs = layoutChannelPairs(424, 2, { showSpectrogram: true, showWaveform: true });
    expect(pairs.map((p) => [p.top, p.height])).toEqual([
      [0, 208],
      [216, 208],
    ]);
    expect(pairs[1].waveform?.top).toBe(216);
    expect(pairs[1].waveform?.height).toBeCloseTo(200 / 3, 12);
    expect(pairs[1].spectrogram?.top).toBeCloseTo(216 + 200 / 3 + 8, 12);
    expect(pairs[1].spectrogram?.height).toBeCloseTo(400 / 3, 12);
    // The spectrogram ends exactly where the pair ends.
    const last = pairs[1].spectrogram;
    expect((last?.top ?? 0) + (last?.height ?? 0)).toBeCloseTo(424, 9);
  });

  it.each([
    {
      graphs: { showSpectrogram: true, showWaveform: false },
      waveform: null,
      spectrogram: { top: 0, height: 300 },
    },
    {
      graphs: { showSpectrogram: false, showWaveform: true },
      waveform: { top: 0, height: 300 },
      spectrogram: null,
    },
  ])("gives a single graph the whole pair", ({ graphs, waveform, spectrogram }) => {
    expect(layoutChannelPairs(300, 1, graphs)).toEqual([
      { top: 0, height: 300, waveform, spectrogram },
    ]);
  });

  it("lays out nothing without panels", () => {
    expect(layoutChannelPairs(300, 0, { showSpectrogram: true, showWaveform: true })).toEqual([]);
  });

  it("puts the drawing area after the axis column and a gap", () => {
    expect(panelColumns(600)).toEqual({
      axisWidth: 45,
      drawingLeft: 53,
      drawingWidth: 547,
      canvasWidth: 545,
    });
    expect(panelColumns(30).canvasWidth).toBe(0);
  });
});
