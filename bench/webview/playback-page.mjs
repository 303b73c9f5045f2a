// What the playback benchmarks share: a large tone recording made cheaply (the tail of the file
// is a hole in the file system), a script runner with the main window's handles in scope, and
// opening a recording until it can play.
import { execFileSync } from "node:child_process";
import { inPage } from "../../tests/e2e/app.mjs";

/**
 * A 16-bit mono WAV at 384 kHz of `dataBytes` sample bytes whose first `toneSeconds` hold a tone
 * of `frequency` Hz at `amplitude`; the rest is silence that costs no writing.
 */
export function sparseToneRecording(file, dataBytes, { frequency, amplitude, toneSeconds }) {
  execFileSync("/usr/bin/python3", [
    "-c",
    `
import struct, sys
import numpy as np
path, data_bytes = sys.argv[1], int(sys.argv[2])
frequency, amplitude, tone_seconds = float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
rate = 384000
count = min(data_bytes // 2, rate * tone_seconds)
tone = np.round(amplitude * np.sin(2 * np.pi * frequency * np.arange(count) / rate)).astype("<i2")
with open(path, "wb") as out:
    out.write(b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVEfmt ")
    out.write(struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
    out.write(b"data" + struct.pack("<I", data_bytes))
    out.write(tone.tobytes())
    out.truncate(44 + data_bytes)
`,
    file,
    String(dataBytes),
    String(frequency),
    String(amplitude),
    String(toneSeconds),
  ]);
  return file;
}

/** Runs `body` in the main window with `frame`, `playback` and `session` in scope. */
export async function runInMainWindow(session, body, ...args) {
  const answer = await inPage(
    session,
    `const { frame, playback, session } = window.__veloranAutomation; ${body}`,
    ...args,
  );
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

/** Opens the recording in the main window and waits until it can be played. */
export async function openForPlayback(session, file) {
  await runInMainWindow(
    session,
    "await frame.document.openFile({ name: args[0].split('/').pop(), path: args[0], kind: 'file', children: [] });",
    file,
  );
  await session.waitFor(
    () => runInMainWindow(session, "return !frame.getSnapshot().loading && playback.canPlay();"),
    { timeoutMs: 60000, what: "the file" },
  );
}
