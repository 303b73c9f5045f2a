// Benchmark driver: times the spectrogram frame computation on ten seconds at 384 kHz against
// the FFTW anchor and the step-by-step computation, and prints the medians and their ratios.

import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { computeSpectrogramFrames } from "../../ui/src/spectral/spectrogram-frames";
import { literalFrames } from "./literal";

const SAMPLE_RATE = 384_000;
const SAMPLE_COUNT = 10 * SAMPLE_RATE;
const FFT_SIZE = 512;
const WINDOW = "hann";
const RUNS = 7;
const LITERAL_RUNS = 3;

interface Timing {
  wallMs: number;
  cpuMs: number;
}

function argument(name: string): string {
  const index = process.argv.indexOf(name);
  if (index < 0 || index + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return process.argv[index + 1];
}

/** Repeated downward sweeps (bat-like calls) over low-level noise, from a fixed seed. */
function testSignal(): Float32Array {
  const samples = new Float32Array(SAMPLE_COUNT);
  let seed = 0x2545f491;
  const callLength = Math.floor(0.005 * SAMPLE_RATE);
  const callPeriod = Math.floor(0.05 * SAMPLE_RATE);
  for (let i = 0; i < SAMPLE_COUNT; i += 1) {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    let value = 0.001 * (seed / 2 ** 32 - 0.5);
    const t = i % callPeriod;
    if (t < callLength) {
      const seconds = t / SAMPLE_RATE;
      const phase = 2 * Math.PI * (100_000 * seconds - 8_000_000 * seconds * seconds);
      value += 0.5 * Math.sin(phase) * Math.sin((Math.PI * t) / callLength);
    }
    samples[i] = value;
  }
  return samples;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function medianTiming(timings: Timing[]): Timing {
  return {
    wallMs: median(timings.map((t) => t.wallMs)),
    cpuMs: median(timings.map((t) => t.cpuMs)),
  };
}

/** CPU time counts every thread of the process, the garbage collector's included. */
function timeRuns(runs: number, body: () => void): Timing {
  const timings: Timing[] = [];
  for (let run = 0; run < runs; run += 1) {
    const cpuStart = process.cpuUsage();
    const wallStart = performance.now();
    body();
    const wallMs = performance.now() - wallStart;
    const cpu = process.cpuUsage(cpuStart);
    timings.push({ wallMs, cpuMs: (cpu.user + cpu.system) / 1000 });
  }
  return medianTiming(timings);
}

function runFftw(
  fftw: string,
  samplesPath: string,
  hop: number,
  memory: "fresh" | "reuse",
  levelsPath?: string,
): Timing {
  const output = execFileSync(fftw, [
    samplesPath,
    String(FFT_SIZE),
    String(hop),
    String(RUNS),
    memory,
    ...(levelsPath === undefined ? [] : [levelsPath]),
  ]);
  const timings = output
    .toString()
    .trim()
    .split("\n")
    .map((line) => {
      const [wallMs, cpuMs] = line.split(" ").map(Number);
      return { wallMs, cpuMs };
    });
  return medianTiming(timings);
}

function maxDifference(a: Float32Array, b: Float32Array): number {
  if (a.length !== b.length) return Number.POSITIVE_INFINITY;
  let worst = 0;
  for (let i = 0; i < a.length; i += 1) worst = Math.max(worst, Math.abs(a[i] - b[i]));
  return worst;
}

function joinFrames(frames: Float32Array[]): Float32Array {
  const joined = new Float32Array(frames.length * (FFT_SIZE / 2));
  frames.forEach((frame, i) => joined.set(frame, i * frame.length));
  return joined;
}

function row(label: string, timing: Timing): string {
  return `  ${label.padEnd(14)}${timing.wallMs.toFixed(1).padStart(10)} ms${timing.cpuMs.toFixed(1).padStart(12)} ms`;
}

function ratioRow(label: string, numerator: Timing, denominator: Timing, note = ""): string {
  const wall = (numerator.wallMs / denominator.wallMs).toFixed(2);
  const cpu = (numerator.cpuMs / denominator.cpuMs).toFixed(2);
  return `  ${label.padEnd(22)}${wall.padStart(5)}${cpu.padStart(15)}${note}`;
}

function main(): void {
  const fftw = argument("--fftw");
  const work = argument("--work");
  const samples = testSignal();
  const samplesPath = join(work, "samples.f32");
  writeFileSync(samplesPath, new Uint8Array(samples.buffer));

  console.log(
    `Spectrogram frames: ${SAMPLE_COUNT} samples (10 s at ${SAMPLE_RATE} Hz), N = ${FFT_SIZE}, ` +
      `${WINDOW} window, window + FFT + magnitudes + dB`,
  );
  console.log(
    "FFTW writes each run's levels to fresh memory, as ours must (its result changes owner); " +
      '"FFTW, reuse" lets malloc hand back the previous run\'s pages.',
  );
  console.log(
    `Median of ${RUNS} runs (${LITERAL_RUNS} for the step-by-step computation); ` +
      `${cpus().length} × ${cpus()[0]?.model ?? "unknown CPU"}, ` +
      `load average ${loadavg()[0].toFixed(1)} at start`,
  );
  for (const overlap of [0, 95]) {
    const request = {
      samples,
      segmentStartSample: 0,
      startSample: 0,
      endSample: SAMPLE_COUNT,
      fftSize: FFT_SIZE,
      overlap,
      windowKind: WINDOW,
    };
    let ours = computeSpectrogramFrames(request);
    const hop = ours.hopSize;
    const oursTime = timeRuns(RUNS, () => {
      ours = computeSpectrogramFrames(request);
    });

    const levelsPath = join(work, `fftw-${overlap}.f32`);
    const fftwTime = runFftw(fftw, samplesPath, hop, "fresh", levelsPath);
    const fftwReuseTime = runFftw(fftw, samplesPath, hop, "reuse");
    const fftwBytes = readFileSync(levelsPath);
    const fftwLevels = new Float32Array(
      fftwBytes.buffer,
      fftwBytes.byteOffset,
      fftwBytes.byteLength / 4,
    );

    let literal: Float32Array = new Float32Array(0);
    const literalTime = timeRuns(LITERAL_RUNS, () => {
      literal = literalFrames(samples, FFT_SIZE, hop, WINDOW);
    });

    const oursLevels = joinFrames(ours.frames);
    console.log(`\noverlap ${overlap} % (hop ${hop}, ${ours.frames.length} frames)`);
    console.log(`  ${"".padEnd(14)}${"wall".padStart(13)}${"CPU".padStart(15)}`);
    console.log(row("ours", oursTime));
    console.log(row("FFTW", fftwTime));
    console.log(row("FFTW, reuse", fftwReuseTime));
    console.log(row("step-by-step", literalTime));
    console.log(ratioRow("ours / FFTW", oursTime, fftwTime, "   (goal ≤ 2)"));
    console.log(ratioRow("ours / FFTW, reuse", oursTime, fftwReuseTime));
    console.log(ratioRow("step-by-step / FFTW", literalTime, fftwTime));
    console.log(
      `  largest level difference: vs step-by-step ${maxDifference(oursLevels, literal).toExponential(2)} dB, ` +
        `vs FFTW (single-precision transform) ${maxDifference(oursLevels, fftwLevels).toExponential(2)} dB`,
    );
  }
}

main();
