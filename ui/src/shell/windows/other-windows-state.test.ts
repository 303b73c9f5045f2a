import { describe, expect, it } from "vitest";
import { fakeShell } from "./fake-window-shell";
import { OtherWindowsState } from "./other-windows-state";

function setup() {
  const { bus, flush } = fakeShell();
  const calls: string[] = [];
  const state = new OtherWindowsState();
  const stop = state.listenTo(bus, {
    powerSpectrumOpened: () => calls.push("opened"),
    powerSpectrumClosed: () => calls.push("closed"),
    powerSpectrumFftOverrideChanged: (size) => calls.push(`override ${size}`),
    tableDirectorySelected: (tree) => calls.push(`directory ${tree.path}`),
    tableRecordingRequested: (file, place) =>
      calls.push(`open ${file.path}${place ? ` row ${place.position}/${place.count}` : ""}`),
  });
  const send = async (events: [string, unknown][]) => {
    for (const [name, payload] of events) {
      await bus.emit(name, payload);
    }
    await flush();
  };
  return { state, calls, send, stop };
}

const directory = { name: "night", path: "/data/night", kind: "directory", children: [] };
const file = { name: "a.wav", path: "/data/night/a.wav", kind: "file", children: [] };

describe("OtherWindowsState", () => {
  it("starts with both windows closed and no FFT override", () => {
    expect(new OtherWindowsState().getSnapshot()).toEqual({
      powerSpectrumOpen: false,
      analysisTableOpen: false,
      powerSpectrumFftOverride: null,
    });
  });

  it("follows the table's state events and ignores malformed ones", async () => {
    const { state, send } = setup();
    await send([["analysis-table-window-state", { open: true }]]);
    expect(state.getSnapshot().analysisTableOpen).toBe(true);
    await send([
      ["analysis-table-window-state", { open: "false" }],
      ["analysis-table-window-state", null],
    ]);
    expect(state.getSnapshot().analysisTableOpen).toBe(true);
    await send([["analysis-table-window-state", { open: false }]]);
    expect(state.getSnapshot().analysisTableOpen).toBe(false);
  });

  it("keeps an FFT override from the offered sizes until the power spectrum window closes", async () => {
    const { state, calls, send } = setup();
    await send([
      ["power-spectrum-window-state", { open: true }],
      ["power-spectrum-fft-size-changed", { fftSize: 1000 }],
      ["power-spectrum-fft-size-changed", { fftSize: "2048" }],
      ["power-spectrum-fft-size-changed", { fftSize: 2048 }],
    ]);
    expect(state.getSnapshot()).toMatchObject({
      powerSpectrumOpen: true,
      powerSpectrumFftOverride: 2048,
    });
    await send([["power-spectrum-window-state", { open: false }]]);
    expect(state.getSnapshot()).toMatchObject({
      powerSpectrumOpen: false,
      powerSpectrumFftOverride: null,
    });
    expect(calls).toEqual(["opened", "override 2048", "closed"]);
  });

  it("passes the table's directory and recording on only when they have the right kind", async () => {
    const { calls, send } = setup();
    await send([
      ["analysis-table-directory-selected", file],
      ["analysis-table-directory-selected", directory],
      ["analysis-table-open-wav", directory],
      ["analysis-table-open-wav", { path: "/data/x.wav" }],
      ["analysis-table-open-wav", file],
      ["analysis-table-open-wav", { ...file, tableRow: { position: 42, count: 1250 } }],
      ["analysis-table-open-wav", { ...file, tableRow: { position: "42", count: 1250 } }],
    ]);
    expect(calls).toEqual([
      "directory /data/night",
      "open /data/night/a.wav",
      "open /data/night/a.wav row 42/1250",
      "open /data/night/a.wav",
    ]);
  });

  it("stops handling events once unlistened", async () => {
    const { state, send, stop } = setup();
    stop();
    await send([["analysis-table-window-state", { open: true }]]);
    expect(state.getSnapshot().analysisTableOpen).toBe(false);
  });
});
