// Times Space to the first non-silent sample recorded from the sound server's monitor, for a
// file held in memory and a 2 GiB file streamed in chunks, against the same measure for an
// oscillator the page starts itself. Each figure is the median of several presses; the capture
// position at the moment of the press is the recording's length then, which carries the same
// recorder delay for the anchor and the players, so their ratio is what counts.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launch } from "../../tests/e2e/app.mjs";
import { CAPTURE_RATE, SoundServer } from "../../tests/e2e/sound-server.mjs";
import {
  openForPlayback,
  runInMainWindow as run,
  sparseToneRecording,
} from "../webview/playback-page.mjs";

const ROUNDS = Number(process.env.PLAYBACK_LATENCY_ROUNDS ?? 5);
const folder = mkdtempSync(path.join(tmpdir(), "veloran-playback-bench-"));

// A 3 kHz tone in the first 30 s; a 2 GiB file's tail is a hole in the file system.
function makeFile(name, dataBytes) {
  return sparseToneRecording(path.join(folder, name), dataBytes, {
    frequency: 3000,
    amplitude: 16000,
    toneSeconds: 30,
  });
}

function firstLoud(samples, from) {
  for (let index = from; index < samples.length; index++)
    if (Math.abs(samples[index]) > 0.01) return index;
  return -1;
}

async function pressSpace(session) {
  await session.request("POST", "/actions", {
    actions: [
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: " " },
          { type: "keyUp", value: " " },
        ],
      },
    ],
  });
}

async function timeOnce(sound, start, stop) {
  const recording = sound.record();
  await recording.waitUntil((rec) => rec.seconds() > 0.3, "the recorder to run");
  const pressedAt = recording.samples().length;
  await start();
  await recording.waitUntil((rec) => firstLoud(rec.samples(), pressedAt) >= 0, "the first sound");
  const onset = firstLoud(await recording.stop(), pressedAt);
  await stop();
  return ((onset - pressedAt) / CAPTURE_RATE) * 1000;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const sound = await SoundServer.start();
const app = await launch({ env: { PULSE_SERVER: sound.address } });
try {
  const { session } = app;
  const oscillator = () =>
    run(
      session,
      `window.__oscillator = new AudioContext();
      const node = window.__oscillator.createOscillator(); node.frequency.value = 3000;
      node.connect(window.__oscillator.destination); node.start();`,
    );
  const closeOscillator = () => run(session, "await window.__oscillator.close();");
  const cases = [
    ["10 s in memory (media player)", makeFile("ten-seconds.wav", 384000 * 2 * 10)],
    ["2 GiB streamed (stream player)", makeFile("two-gib.wav", 2 * 1024 ** 3 - 1024)],
  ];
  const anchor = [];
  for (let round = 0; round < ROUNDS; round++)
    anchor.push(await timeOnce(sound, oscillator, closeOscillator));
  console.log(
    `anchor, oscillator start to sound: median ${median(anchor).toFixed(1)} ms over ${ROUNDS}`,
  );
  for (const [label, file] of cases) {
    await openForPlayback(session, file);
    const times = [];
    for (let round = 0; round < ROUNDS; round++) {
      times.push(
        await timeOnce(
          sound,
          () => pressSpace(session),
          () => run(session, "playback.stopPlayback();"),
        ),
      );
    }
    const value = median(times);
    console.log(
      `${label}: Space to sound median ${value.toFixed(1)} ms; ratio to anchor ${(value / median(anchor)).toFixed(2)}`,
    );
  }
} finally {
  await app.quit();
  await sound.stop();
  rmSync(folder, { recursive: true, force: true });
}
