// Benchmark driver: the editing filter on a 2 s selection at 384 kHz (768,000 samples), order 8,
// Butterworth and elliptic low-pass at 10 kHz, against SciPy's sosfilt on the same samples with
// SciPy's own design, timed in the same run. Prints medians and the ratio ours ÷ SciPy.

import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import {
  designFilter,
  runSections,
  type FilterFamily,
} from "../../ui/src/interaction/editing/audio-filter";

const RATE = 384000;
const SAMPLES = 2 * RATE;
const RUNS = 15;

const SCIPY_TIMING = String.raw`
import sys, time
import numpy as np
from scipy import signal
path, family, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
x = np.fromfile(path, dtype="<f4")
if family == "butterworth":
    sos = signal.butter(8, 10000, btype="lowpass", fs=384000, output="sos")
else:
    sos = signal.ellip(8, 1, 60, 10000, btype="lowpass", fs=384000, output="sos")
times = []
for _ in range(runs):
    start = time.perf_counter()
    # The same work as ours: float32 in, double-precision sections, float32 out.
    signal.sosfilt(sos, x.astype(np.float64)).astype(np.float32)
    times.append(time.perf_counter() - start)
print(sorted(times)[len(times) // 2] * 1000)
`;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

let seed = 2024;
const input = new Float32Array(SAMPLES);
for (let i = 0; i < SAMPLES; i += 1) {
  seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
  input[i] = seed / 4294967296 - 0.5;
}
const work = mkdtempSync(join(tmpdir(), "veloran-filter-bench-"));
const path = join(work, "selection.f32");
writeFileSync(path, input);

const FAMILIES: FilterFamily[] = ["butterworth", "elliptic"];
// Both families are run before any timing, so neither is measured while the compiler warms up.
for (let run = 0; run < 5; run += 1) {
  for (const family of FAMILIES) {
    runSections(designFilter({ kind: "lowpass", family, order: 8, frequency: 10000 }, RATE), input);
  }
}

try {
  for (const family of FAMILIES) {
    const settings = {
      kind: "lowpass",
      family,
      order: 8,
      frequency: 10000,
    } as const;
    const times: number[] = [];
    for (let run = 0; run < RUNS; run += 1) {
      const start = performance.now();
      runSections(designFilter(settings, RATE), input);
      times.push(performance.now() - start);
    }
    const ours = median(times);
    const scipy = Number(
      execFileSync("/usr/bin/python3", ["-c", SCIPY_TIMING, path, family, String(RUNS)], {
        encoding: "utf8",
      }),
    );
    console.log(
      `${family} order 8, 2 s at 384 kHz: ours ${ours.toFixed(1)} ms, SciPy sosfilt ` +
        `${scipy.toFixed(1)} ms, ratio ${(ours / scipy).toFixed(2)} (goal ≤ 2)`,
    );
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
