import { describe, expect, it } from "vitest";
import { computePowerSpectrum } from "../analysis/power-spectrum/power-spectrum-estimator";
import type {
  PowerSpectrumMessage,
  PowerSpectrumRequest,
  PowerSpectrumResponse,
} from "../analysis/power-spectrum/power-spectrum-types";
import { SlicedPowerSpectrumRunner } from "./power-spectrum-protocol";

// Long enough with N = 64 for the computation to pause several times.
const LONG = Float32Array.from({ length: 20000 }, (_, n) => Math.sin(n * 0.21) + (n % 11) / 30);

function request(id: number, fftSize = 64, samples = LONG): PowerSpectrumRequest {
  return { id, samples: samples.slice(), sampleRate: 48000, fftSize, windowKind: "hann" };
}

/** A runner whose turns between slices come only when the test hands them out. */
function runnerWithManualTurns() {
  const answers: PowerSpectrumResponse[] = [];
  const turns: (() => void)[] = [];
  const runner = new SlicedPowerSpectrumRunner(
    (response) => answers.push(response),
    () => new Promise<void>((resolve) => turns.push(resolve)),
  );
  /** Hands out turns until no computation waits for one. */
  const finish = async () => {
    while (turns.length > 0) {
      turns.shift()?.();
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
  };
  return { runner, answers, finish };
}

const curve = (item: PowerSpectrumRequest) =>
  computePowerSpectrum(item.samples, item.sampleRate, item.fftSize, item.windowKind);

describe("SlicedPowerSpectrumRunner", () => {
  it.each<[string, PowerSpectrumMessage[], PowerSpectrumResponse[]]>([
    [
      "a long request alone gets the whole curve",
      [request(0)],
      [{ id: 0, values: curve(request(0)) }],
    ],
    [
      "a short request gets its curve without a pause",
      [request(0, 512, LONG.subarray(0, 300))],
      [{ id: 0, values: curve(request(0, 512, LONG.subarray(0, 300))) }],
    ],
    [
      "a cancellation stops the running request",
      [request(0), { cancel: true }],
      [{ id: 0, cancelled: true }],
    ],
    [
      "a cancellation while idle is ignored",
      [{ cancel: true }, request(0)],
      [{ id: 0, values: curve(request(0)) }],
    ],
    [
      // The work memory passes to the newer computation; the older must not touch it again.
      "a newer request replaces the running one",
      [request(0), request(1, 128)],
      [
        { id: 0, cancelled: true },
        { id: 1, values: curve(request(1, 128)) },
      ],
    ],
    [
      "a request that cannot be computed gets its error",
      [request(0, 100)],
      [{ id: 0, error: "The FFT size must be a power of two: 100." }],
    ],
  ])("%s", async (_name, messages, expected) => {
    const { runner, answers, finish } = runnerWithManualTurns();
    for (const message of messages) runner.receive(message);
    await finish();
    expect([...answers].sort((a, b) => a.id - b.id)).toEqual(expected);
  });
});
