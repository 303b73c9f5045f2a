// Recordings for the end-to-end tests, written and read back by the shared WAV fixture module
// (tools/fixtures/wav_fixtures.py, under Debian's Python with NumPy); nothing here parses WAV.
import { execFileSync } from "node:child_process";
import path from "node:path";

const SCRIPT = path.resolve(import.meta.dirname, "../../tools/fixtures/wav_fixtures.py");

function fixtures(...args) {
  return execFileSync("/usr/bin/python3", [SCRIPT, ...args.map(String)], { encoding: "utf8" });
}

// White noise at half scale: every stretch of the recording differs from every other.
export function noiseRecording(file, { rate, seconds, channels = 1, bits = 16 }) {
  fixtures(
    "noise",
    file,
    "--rate",
    rate,
    "--seconds",
    seconds,
    "--channels",
    channels,
    "--bits",
    bits,
  );
  return file;
}

// 32-bit float silence with a tone of `frequency` Hz at amplitude 0.5 from `from` to `to` seconds
// in every channel.
export function toneRecording(file, { rate, channels, seconds, frequency, from, to }) {
  fixtures(
    "tone",
    file,
    "--rate",
    rate,
    "--channels",
    channels,
    "--seconds",
    seconds,
    "--frequency",
    frequency,
    "--start",
    from,
    "--end",
    to,
  );
  return file;
}

// The header as Python's wave module reads it: { rate, bits, frames, channels }.
export function waveFacts(file) {
  return JSON.parse(fixtures("facts", file));
}

// Frames [start, start + count) of a 16-bit file, per channel: their sum, a sum weighted by
// position (which a shifted or reordered range changes) and the first and last eight.
export function framesSummary(file, start, count) {
  return JSON.parse(fixtures("summary", file, start, count));
}

// A copy of a file with a canonical 44-byte header that declares another byte rate.
export function withByteRate(source, file, byteRate) {
  fixtures("byte-rate", source, file, byteRate);
  return file;
}
