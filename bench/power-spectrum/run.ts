// Benchmark driver: the worker's answer to one request (1 s at 384 kHz, N = 512, Hann) against
// NumPy's vectorised estimator on the same samples, medians of several runs, and their ratio.
// The two curves are compared too, so a fast wrong answer cannot pass for a fast one.

import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { NUMPY_ESTIMATOR, PYTHON } from "../../ui/src/analysis/power-spectrum/numpy-power-spectrum";
import type {
  PowerSpectrumRequest,
  PowerSpectrumResponse,
} from "../../ui/src/analysis/power-spectrum/power-spectrum-types";
import { SlicedPowerSpectrumRunner } from "../../ui/src/workers/power-spectrum-protocol";

const SAMPLE_RATE = 384_000;
const SAMPLE_COUNT = SAMPLE_RATE;
const FFT_SIZE = 512;
const WINDOW = "hann";
const RUNS = 9;

function argument(name: string): string {
  const index = process.argv.indexOf(name);
  if (index < 0 || index + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return process.argv[index + 1];
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** A bat-like sweep over noise, from a fixed seed. */
function testSignal(): Float32Array<ArrayBuffer> {
  const samples = new Float32Array(SAMPLE_COUNT);
  let seed = 12345;
  for (let i = 0; i < SAMPLE_COUNT; i += 1) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    const t = i / SAMPLE_RATE;
    samples[i] =
      0.4 * Math.sin(2 * Math.PI * (80000 * t - 20000 * t * t)) + 0.01 * (seed / 2147483648 - 0.5);
  }
  return samples;
}

const NUMPY_TIMING = String.raw`
import sys, time
x = np.fromfile(sys.argv[1], dtype="<f4")
runs = int(sys.argv[3])
times = []
for _ in range(runs):
    start = time.perf_counter()
    levels = power_spectrum(x, ${FFT_SIZE}, "${WINDOW}")
    times.append((time.perf_counter() - start) * 1000)
levels.astype("<f8").tofile(sys.argv[2])
print(" ".join(str(t) for t in times))
`;

async function main(): Promise<void> {
  const work = argument("--work");
  const samples = testSignal();
  const samplesPath = join(work, "samples.f32");
  const levelsPath = join(work, "levels.f64");
  writeFileSync(samplesPath, new Uint8Array(samples.buffer));

  const numpyRuns = execFileSync(
    PYTHON,
    ["-c", `${NUMPY_ESTIMATOR}\n${NUMPY_TIMING}`, samplesPath, levelsPath, String(RUNS)],
    { encoding: "utf8" },
  )
    .trim()
    .split(" ")
    .map(Number);
  // A small file's Buffer may be a slice of a shared pool: copy out exactly its bytes.
  const bytes = readFileSync(levelsPath);
  const reference = new Float64Array(
    bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength),
  );

  // The worker keeps its work memory from one request to the next.
  // The worker's own runner, pauses between slices included, so the figure is what one request
  // costs in the application.
  let answered: (response: PowerSpectrumResponse) => void = () => undefined;
  const runner = new SlicedPowerSpectrumRunner(
    (response) => answered(response),
    () => new Promise<void>((resolve) => setTimeout(resolve, 0)),
  );
  const answer = (request: PowerSpectrumRequest) =>
    new Promise<PowerSpectrumResponse>((resolve) => {
      answered = resolve;
      runner.receive(request);
    });
  const ours: number[] = [];
  let values: readonly { decibels: number }[] = [];
  for (let run = 0; run < RUNS + 1; run += 1) {
    // Each request hands its own copy over, as the main window does.
    const request = {
      id: run,
      samples: samples.slice(),
      sampleRate: SAMPLE_RATE,
      fftSize: FFT_SIZE,
      windowKind: WINDOW,
    } as const;
    const started = performance.now();
    const response = await answer(request);
    const elapsed = performance.now() - started;
    if ("error" in response) throw new Error(response.error);
    if ("cancelled" in response) throw new Error("The computation was cancelled.");
    values = response.values;
    if (run > 0) ours.push(elapsed); // the first run compiles the code
  }

  let worst = 0;
  values.forEach((point, k) => (worst = Math.max(worst, Math.abs(point.decibels - reference[k]))));
  const frames = Math.floor((SAMPLE_COUNT - FFT_SIZE) / (FFT_SIZE / 4)) + 1;
  const oursMs = median(ours);
  const numpyMs = median(numpyRuns);
  console.log(
    `Power spectrum: ${SAMPLE_COUNT} samples (1 s at ${SAMPLE_RATE} Hz), N = ${FFT_SIZE}, ${WINDOW}, ` +
      `${frames} frames, strongest ${Math.ceil(frames / 2)} averaged per bin; medians of ${RUNS} runs`,
  );
  console.log(`  worker answer   ${oursMs.toFixed(1).padStart(8)} ms`);
  console.log(`  NumPy (anchor)  ${numpyMs.toFixed(1).padStart(8)} ms`);
  console.log(`  ratio worker ÷ NumPy: ${(oursMs / numpyMs).toFixed(2)} (goal ≤ 1.5)`);
  console.log(`  largest level difference from NumPy: ${worst.toExponential(2)} dB`);
  if (!(worst < 1e-6)) throw new Error("The worker's curve differs from NumPy's.");
}

await main();
