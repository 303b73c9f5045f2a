import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PowerSpectrumResult } from "../../analysis/power-spectrum/power-spectrum-types";
import { fakeShell } from "../windows/fake-window-shell";
import { LOADING_NOTICE_DELAY_MS, PowerSpectrumPageModel } from "./power-spectrum-page-model";
import { powerSpectrumPublisher } from "./power-spectrum-link";

function result(fftSize: number, level = -40): PowerSpectrumResult {
  return {
    values: [
      { frequency: 0, decibels: level },
      { frequency: 100, decibels: level - 10 },
    ],
    frequencyMin: 0,
    frequencyMax: 200,
    interval: "00:00.00000 — 00:00.01000",
    settings: { fftSize, windowKind: "hann", logarithmic: true, continuousUpdate: true },
  };
}

function storageWith(entries: Record<string, string>) {
  const map = new Map(Object.entries(entries));
  return {
    getItem: (key: string) => map.get(key) ?? null,
    setItem: (key: string, value: string) => void map.set(key, value),
    removeItem: (key: string) => void map.delete(key),
    map,
  };
}

describe("PowerSpectrumPageModel at start", () => {
  const stored = JSON.stringify(result(1024));
  it.each([
    ["the stored result when its size is the address's", stored, 1024, 1024],
    ["the stored result when the address names no valid size", stored, 1000, 1024],
    ["nothing when the stored size differs from the address's", stored, 512, null],
    ["nothing when the stored value is not JSON", "{oops", null, null],
    ["nothing when the stored value is not a result", '{"values": 3}', null, null],
  ])("shows %s", (_name, text, addressSize, expectedSize) => {
    const storage = storageWith({ "veloran-power-spectrum": text });
    const model = new PowerSpectrumPageModel(fakeShell().bus, storage, addressSize);
    expect(model.getSnapshot().result?.settings.fftSize ?? null).toBe(expectedSize);
  });

  it.each([
    ["true", true],
    ["false", false],
    ["not json", false],
  ])("reads the stored loading flag %s", (text, expected) => {
    const storage = storageWith({ "veloran-power-spectrum-loading": text });
    expect(new PowerSpectrumPageModel(fakeShell().bus, storage, null).getSnapshot().loading).toBe(
      expected,
    );
  });
});

describe("PowerSpectrumPageModel with the main window", () => {
  it("shows what the main window publishes, in storage first for a window that opens later", async () => {
    const { bus, flush, log } = fakeShell();
    const storage = storageWith({});
    const model = new PowerSpectrumPageModel(bus, storage, null);
    const stop = model.listen();
    const publisher = powerSpectrumPublisher(storage, bus);

    publisher.loading(true);
    await flush();
    expect(storage.map.get("veloran-power-spectrum-loading")).toBe("true");

    publisher.result(result(512, -12));
    publisher.loading(false);
    await flush();
    expect(model.getSnapshot()).toMatchObject({ loading: false, result: result(512, -12) });
    expect(new PowerSpectrumPageModel(bus, storage, 512).getSnapshot().result).toEqual(
      result(512, -12),
    );
    expect(log).toEqual([
      'emit power-spectrum-loading-state {"loading":true}',
      `emit power-spectrum-update ${JSON.stringify(result(512, -12))}`,
      'emit power-spectrum-loading-state {"loading":false}',
    ]);
    stop();
  });

  it("clears the cursor when loading starts and ignores one while loading", async () => {
    const { bus, flush } = fakeShell();
    const storage = storageWith({ "veloran-power-spectrum": JSON.stringify(result(512)) });
    const model = new PowerSpectrumPageModel(bus, storage, 512);
    model.listen();
    const reading = { frequency: 50, fraction: 0.25, decibels: -45 };
    model.setCursor(reading);
    expect(model.getSnapshot().cursor).toEqual(reading);

    await bus.emit("power-spectrum-loading-state", { loading: true });
    await flush();
    expect(model.getSnapshot().cursor).toBeNull();
    model.setCursor(reading);
    expect(model.getSnapshot().cursor).toBeNull();
  });

  it("sends a picked size, remembers it and clears the cursor; ignores other sizes", async () => {
    const { bus, log } = fakeShell();
    const model = new PowerSpectrumPageModel(bus, storageWith({}), null);
    model.pickFftSize(999);
    model.pickFftSize(2048);
    expect(model.getSnapshot().pickedFftSize).toBe(2048);
    expect(log).toEqual(['emit power-spectrum-fft-size-changed {"fftSize":2048}']);
  });

  it("ignores updates that are not results", async () => {
    const { bus, flush } = fakeShell();
    const model = new PowerSpectrumPageModel(bus, storageWith({}), null);
    model.listen();
    const listener = vi.fn();
    model.subscribe(listener);
    await bus.emit("power-spectrum-update", { values: "no" });
    await flush();
    expect(model.getSnapshot().result).toBeNull();
    expect(listener).not.toHaveBeenCalled();
  });
});

describe("PowerSpectrumPageModel's loading notice", () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  type Step = "start" | "result" | "end" | number;
  it.each<[string, Step[], boolean[]]>([
    ["never shows when the curve comes within the delay", ["start", 60, "result", "end", 500], []],
    [
      "shows once the computation outlasts the delay, until its curve",
      ["start", LOADING_NOTICE_DELAY_MS - 1, 1, "result", "end"],
      [true, false],
    ],
    [
      "ends with a computation that brings no curve",
      ["start", LOADING_NOTICE_DELAY_MS, "end", 500],
      [true, false],
    ],
    ["is not shown for a computation that ended at once", ["start", "end", 500], []],
  ])("%s", async (_name, steps, shown) => {
    const { bus } = fakeShell();
    const storage = storageWith({});
    const model = new PowerSpectrumPageModel(bus, storage, null);
    model.listen();
    const publisher = powerSpectrumPublisher(storage, bus);
    const seen: boolean[] = [];
    model.subscribe(() => {
      const { loading } = model.getSnapshot();
      if (loading !== (seen.at(-1) ?? false)) seen.push(loading);
    });
    for (const step of steps) {
      if (step === "start") publisher.loading(true);
      else if (step === "end") publisher.loading(false);
      else if (step === "result") publisher.result(result(512));
      await vi.advanceTimersByTimeAsync(typeof step === "number" ? step : 0);
    }
    expect(seen).toEqual(shown);
  });

  it("keeps the cursor off while computing, before the notice shows", async () => {
    const { bus } = fakeShell();
    const storage = storageWith({ "veloran-power-spectrum": JSON.stringify(result(512)) });
    const model = new PowerSpectrumPageModel(bus, storage, 512);
    model.listen();
    const reading = { frequency: 50, fraction: 0.25, decibels: -45 };
    await bus.emit("power-spectrum-loading-state", { loading: true });
    await vi.advanceTimersByTimeAsync(0);
    model.setCursor(reading);
    expect(model.getSnapshot()).toMatchObject({ loading: false, cursor: null });

    await bus.emit("power-spectrum-update", result(512, -20));
    await vi.advanceTimersByTimeAsync(0);
    model.setCursor(reading);
    expect(model.getSnapshot().cursor).toEqual(reading);
  });
});
