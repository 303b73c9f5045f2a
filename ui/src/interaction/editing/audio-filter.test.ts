import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  FILTER_ORDERS,
  clampCutoff,
  designFilter,
  runSections,
  type FilterFamily,
  type FilterKind,
  type FilterSettings,
} from "./audio-filter";

const PYTHON = "/usr/bin/python3";

// Filters each case's float32 input with SciPy's own design and sosfilt, in float64. One run
// for every case: starting Python with SciPy costs seconds.
const REFERENCE_SCRIPT = String.raw`
import json, sys
import numpy as np
from scipy import signal
folder = sys.argv[1]
for i, c in enumerate(json.load(open(folder + "/cases.json"))):
    x = np.fromfile(f"{folder}/in-{i}.f32", dtype="<f4").astype(np.float64)
    design = signal.butter if c["family"] == "butterworth" else (
        lambda n, *a, **k: signal.ellip(n, 1, 60, *a, **k))
    sos = design(c["order"], c["frequency"], btype=c["kind"], fs=c["rate"], output="sos")
    signal.sosfilt(sos, x).astype("<f8").tofile(f"{folder}/out-{i}.f64")
`;

const directory = mkdtempSync(join(tmpdir(), "veloran-filter-"));
afterAll(() => rmSync(directory, { recursive: true, force: true }));

/** Fixed-seed noise plus a tone: energy on both sides of any cutoff. */
function testSignal(length: number, sampleRate: number): Float32Array {
  let seed = 12345;
  const out = new Float32Array(length);
  for (let n = 0; n < length; n += 1) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    out[n] =
      0.4 * (seed / 2147483648 - 0.5) + 0.5 * Math.sin((2 * Math.PI * 3000 * n) / sampleRate);
  }
  return out;
}

function readFloat64(path: string): Float64Array {
  const bytes = readFileSync(path);
  return new Float64Array(
    bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength),
  );
}

describe("filters against SciPy", () => {
  const families: FilterFamily[] = ["butterworth", "elliptic"];
  const kinds: FilterKind[] = ["lowpass", "highpass"];
  const cases = families.flatMap((family) =>
    kinds.flatMap((kind) =>
      FILTER_ORDERS.flatMap((order) =>
        [
          [384000, 10000],
          [44100, 5000],
          [250000, 100000],
        ].map(([rate, frequency]) => ({ family, kind, order, frequency, rate })),
      ),
    ),
  );

  const inputs = cases.map((c) => testSignal(6000, c.rate));
  beforeAll(() => {
    writeFileSync(join(directory, "cases.json"), JSON.stringify(cases));
    inputs.forEach((input, i) => writeFileSync(join(directory, `in-${i}.f32`), input));
    execFileSync(PYTHON, ["-c", REFERENCE_SCRIPT, directory]);
  });

  it.each(cases.map((c, i) => ({ ...c, i })))(
    "$family $kind order $order at $frequency Hz, $rate Hz",
    (c) => {
      const input = inputs[c.i];
      const settings: FilterSettings = {
        family: c.family,
        kind: c.kind,
        order: c.order,
        frequency: c.frequency,
      };
      const ours = runSections(designFilter(settings, c.rate), input);
      const expected = readFloat64(join(directory, `out-${c.i}.f64`));
      let worst = 0;
      for (let n = 0; n < input.length; n += 1) {
        worst = Math.max(worst, Math.abs(ours[n] - expected[n]));
      }
      // Both run in double precision; what is left is the final rounding to 32-bit floats.
      expect(worst).toBeLessThan(2e-6);
    },
  );
});

describe("clampCutoff", () => {
  it.each([
    [10000, 384000, 10000],
    [300000, 384000, 191999],
    [0, 384000, 1],
    [-5, 44100, 1],
    [Number.NaN, 44100, 22049],
    [5, 2, 1],
  ])("%f Hz at %i Hz gives %f", (frequency, rate, expected) => {
    expect(clampCutoff(frequency, rate)).toBe(expected);
  });

  it("a cutoff above half the rate filters exactly as rate ÷ 2 − 1", () => {
    const input = testSignal(2000, 48000);
    const settings: FilterSettings = {
      family: "butterworth",
      kind: "lowpass",
      order: 4,
      frequency: 96000,
    };
    expect(runSections(designFilter(settings, 48000), input)).toEqual(
      runSections(designFilter({ ...settings, frequency: 23999 }, 48000), input),
    );
  });
});
