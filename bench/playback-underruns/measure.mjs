// Plays a 2 GiB 384 kHz recording whose first 20 s hold one continuous tone, slowed ten times by
// time expansion (the stream player), and records the sound server's monitor. Every 10 ms window
// between the first sound and the end of the run that falls silent is an underrun: the file has
// no silence there. The same run without panning is the anchor; a bare oscillator in the same
// page, still and while panning, shows what the web view's own audio path loses under the
// machine's load. Each run also names the threads that used the most processor time.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launch } from "../../tests/e2e/app.mjs";
import { CAPTURE_RATE, SoundServer } from "../../tests/e2e/sound-server.mjs";
import { busiestThreads, machineLine, threadTicks } from "../webview/page.mjs";
import {
  openForPlayback,
  runInMainWindow as run,
  sparseToneRecording,
} from "../webview/playback-page.mjs";

const SECONDS = Number(process.env.PLAYBACK_SECONDS ?? 60);
const WINDOW = CAPTURE_RATE / 100;
const SILENCE_RMS = 0.003;
const folder = mkdtempSync(path.join(tmpdir(), "veloran-underruns-"));

/** Silent 10 ms windows after the first loud one, where each silent stretch began (seconds
 *  after the first sound), and how long the sound lasted. */
function silentWindows(samples) {
  const loud = [];
  for (let start = 0; start + WINDOW <= samples.length; start += WINDOW) {
    let sum = 0;
    for (let index = start; index < start + WINDOW; index++) sum += samples[index] ** 2;
    loud.push(Math.sqrt(sum / WINDOW) > SILENCE_RMS);
  }
  const first = loud.indexOf(true);
  if (first < 0) return { silent: 0, stretches: [], heard: 0 };
  let silent = 0;
  const stretches = [];
  for (let index = first; index < loud.length; index++) {
    if (loud[index]) continue;
    silent += 1;
    if (loud[index - 1]) stretches.push((index - first) / 100);
  }
  return { silent, stretches, heard: (loud.length - first) / 100 };
}

/** Records `start` to `stop` for the measured span and counts its silent windows, with the
 *  processor ticks the application's threads used meanwhile. */
async function recordFor(sound, start, stop) {
  const recording = sound.record();
  await recording.waitUntil((rec) => rec.seconds() > 0.3, "the recorder to run");
  await start();
  const before = threadTicks(process.pid);
  await recording.waitUntil(
    (rec) => rec.seconds() > SECONDS + 1.5,
    `${SECONDS} s of sound`,
    (SECONDS + 30) * 1000,
  );
  const busiest = busiestThreads(before, threadTicks(process.pid), 6);
  await stop();
  const samples = await recording.stop();
  // The first second holds the start-up; the measured span is the next SECONDS.
  return {
    ...silentWindows(samples.subarray(0, Math.round((SECONDS + 1) * CAPTURE_RATE))),
    busiest,
  };
}

// Pans the view one step every 100 ms, back and forth between the ends of the recording.
const START_PANNING = `
  let direction = 1;
  window.__panning = setInterval(() => {
    const { viewport } = frame.getSnapshot();
    const total = frame.document.store.getSnapshot().duration;
    if (viewport.start + 2 * viewport.duration > total) direction = -1;
    if (viewport.start <= 0) direction = 1;
    frame.dispatchViewport({ type: "shift", direction, totalDuration: total });
  }, 100);`;
const STOP_PANNING = "clearInterval(window.__panning);";

// What the platform itself loses under the same load: an oscillator in the same page, rendered
// by the web view's own audio thread with none of the player's code, with or without the view
// panning beside it.
function playOscillator(sound, session, panning) {
  return recordFor(
    sound,
    () =>
      run(
        session,
        `window.__oscillator = new AudioContext();
         const node = window.__oscillator.createOscillator();
         const gain = window.__oscillator.createGain();
         node.frequency.value = 2000;
         gain.gain.value = 0.5;
         node.connect(gain).connect(window.__oscillator.destination);
         node.start();
         if (args[0]) {${START_PANNING}
         }`,
        panning,
      ),
    () => run(session, `${STOP_PANNING} await window.__oscillator.close();`),
  );
}

async function playFor(sound, session, panning) {
  await run(session, "playback.stopPlayback();");
  return recordFor(
    sound,
    () =>
      run(
        session,
        `playback.playSequence();
         if (args[0]) {${START_PANNING}
         }`,
        panning,
      ),
    () => run(session, `${STOP_PANNING} playback.stopPlayback();`),
  );
}

console.log(`Stream player underruns; ${machineLine()}`);
// A 20 kHz tone at half scale in the first 20 s; the rest of the 2 GiB is a hole in the file
// system, so making it writes only the tone.
const file = sparseToneRecording(path.join(folder, "two-gib.wav"), 2 * 1024 ** 3 - 1024, {
  frequency: 20000,
  amplitude: 16384,
  toneSeconds: 20,
});
const sound = await SoundServer.start();
const app = await launch({ env: { PULSE_SERVER: sound.address } });
try {
  const { session } = app;
  await openForPlayback(session, file);
  await run(
    session,
    `session.settings.updateDrafts({ applyTimeExpansionToPlayback: true });
     session.settings.applySettings(false);
     session.settings.setTimeExpansionFactor(10);`,
  );
  const floor = await playOscillator(sound, session, false);
  const pannedFloor = await playOscillator(sound, session, true);
  const anchor = await playFor(sound, session, false);
  const panned = await playFor(sound, session, true);
  const line = (label, { silent, stretches, heard, busiest }) =>
    `${label}: ${silent} silent 10 ms windows in ${stretches.length} stretches over ${heard.toFixed(1)} s` +
    (stretches.length > 0
      ? ` (starting at ${stretches.map((at) => `${at.toFixed(2)} s`).join(", ")})`
      : "") +
    `\n  busiest threads, 10 ms ticks: ${busiest.map((t) => `${t.name} ${t.ticks}`).join(", ")}`;
  console.log(line("platform floor, a bare oscillator", floor));
  console.log(line("platform floor while panning every 100 ms", pannedFloor));
  console.log(line("anchor, no panning", anchor));
  console.log(line("panning every 100 ms", panned));
  console.log(
    `silent windows, panning / anchor: ${panned.silent} / ${anchor.silent}   (goal: none while panning)`,
  );
} finally {
  await app.quit();
  await sound.stop();
  rmSync(folder, { recursive: true, force: true });
}
