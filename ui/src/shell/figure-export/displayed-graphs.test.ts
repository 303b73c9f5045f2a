import { describe, expect, it } from "vitest";
import { displayedGraphs } from "./displayed-graphs";

function canvas(panel: string, channel: number, width = 400, height = 100) {
  return {
    dataset: { panel, channel: String(channel) },
    clientWidth: width,
    clientHeight: height,
    width: width * 2,
    height: height * 2,
  } as unknown as HTMLCanvasElement;
}

describe("displayedGraphs", () => {
  it("orders a stereo file with both graphs: left oscillogram, left spectrogram, then right", () => {
    const shuffled = [
      canvas("spectrogram", 1),
      canvas("oscillogram", 0),
      canvas("spectrogram", 0),
      canvas("oscillogram", 1),
    ];
    expect(displayedGraphs(shuffled, [0, 1]).map((g) => [g.kind, g.lane])).toEqual([
      ["waveform", 0],
      ["spectrogram", 0],
      ["waveform", 1],
      ["spectrogram", 1],
    ]);
  });

  it("numbers lanes by visible position, so the right channel alone is lane 0", () => {
    const graphs = displayedGraphs(
      [canvas("spectrogram", 0), canvas("spectrogram", 1, 640, 220)],
      [1],
    );
    expect(graphs).toHaveLength(1);
    expect(graphs[0]).toMatchObject({
      kind: "spectrogram",
      lane: 0,
      size: { width: 640, height: 220 },
    });
  });
});
