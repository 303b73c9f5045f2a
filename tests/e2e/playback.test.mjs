// Listening end to end: the real executable plays into a private sound server whose null sink
// is recorded, and the recording is measured with NumPy. Slowed playback must lower the pitch
// with the speed, time expansion must slow rate 1 by the factor, and the heterodyne detector
// must let through only the band around its reference; S must stop the sound.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, beforeEach, describe, test } from "node:test";
import { inPage, launch } from "./app.mjs";
import { CAPTURE_RATE, SoundServer } from "./sound-server.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-playback-"));
const MEASURE = path.resolve(import.meta.dirname, "sound_measure.py");
const SILENCE_RMS = 0.003;

// A 16-bit WAV holding a sine tone at half scale, or one tone per channel for a list.
function toneFile(name, { rate, frequency, seconds }) {
  const file = path.join(folder, name);
  execFileSync("/usr/bin/python3", [
    "-c",
    `
import sys, wave
import numpy as np
rate, seconds = int(sys.argv[2]), float(sys.argv[4])
frequencies = [float(value) for value in sys.argv[3].split(",")]
t = np.arange(int(round(rate * seconds))) / rate
tones = [np.sin(2 * np.pi * frequency * t) for frequency in frequencies]
samples = np.round(0.5 * 32767 * np.stack(tones, axis=1)).astype("<i2")
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(len(frequencies)); out.setsampwidth(2); out.setframerate(rate)
    out.writeframes(samples.tobytes())
`,
    file,
    String(rate),
    [frequency].flat().join(","),
    String(seconds),
  ]);
  return file;
}

function measure(samples, ...probes) {
  const file = path.join(folder, "measured.f32");
  writeFileSync(file, Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength));
  return JSON.parse(
    execFileSync("/usr/bin/python3", [MEASURE, file, ...probes.map(String)], { encoding: "utf8" }),
  );
}

/** Seconds of sound since the first loud 10 ms window, and seconds of silence at the end. */
function soundSoFar(recording) {
  const samples = recording.samples();
  const perSecond = CAPTURE_RATE * recording.channels;
  const window = perSecond / 100;
  let first = -1;
  let last = -1;
  for (let start = 0; start + window <= samples.length; start += window) {
    let sum = 0;
    for (let index = start; index < start + window; index++) sum += samples[index] ** 2;
    if (Math.sqrt(sum / window) > SILENCE_RMS) {
      if (first < 0) first = start;
      last = start + window;
    }
  }
  if (first < 0) return { sounding: 0, silentTail: 0 };
  return {
    sounding: (last - first) / perSecond,
    silentTail: (samples.length - last) / perSecond,
  };
}

async function run(driver, body, ...args) {
  const answer = await inPage(
    driver,
    `const { frame, playback, session } = window.__veloranAutomation; ${body}`,
    ...args,
  );
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

async function openWhole(driver, file, frames) {
  await run(
    driver,
    "await frame.document.openFile({ name: args[0].split('/').pop(), path: args[0], kind: 'file', children: [] });",
    file,
  );
  await driver.waitFor(
    () =>
      run(
        driver,
        `const doc = frame.document.store.getSnapshot();
      return doc.activeFile?.path === args[0] && !frame.getSnapshot().loading && doc.channels[0]?.length === args[1];`,
        file,
        frames,
      ),
    { timeoutMs: 30000, what: `${path.basename(file)} to be held whole` },
  );
}

// A real key press through WebDriver's input actions.
async function press(driver, key) {
  await driver.request("POST", "/actions", {
    actions: [
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: key },
          { type: "keyUp", value: key },
        ],
      },
    ],
  });
}

function playbackState(driver) {
  return run(driver, "return playback.getSnapshot();");
}

/**
 * Waits until the application has played a file of `seconds` to its end and the sound server
 * has passed on the last of it. The application's own end comes first: a silence inside the
 * sound on a busy machine must not be taken for the end of it.
 */
async function playedOut(driver, recording, seconds) {
  await driver.waitUntil(
    () => playbackState(driver),
    (state) => !state.isPlaying && state.currentTime === seconds,
    { what: "playback to end", timeoutMs: 40000 },
  );
  await recording.waitUntil(
    () => soundSoFar(recording).sounding > 0 && soundSoFar(recording).silentTail > 0.5,
    "the last of the sound to be recorded",
  );
}

describe("listening through the sound server", () => {
  let sound;
  let app;
  let driver;
  before(async () => {
    sound = await SoundServer.start();
    app = await launch({ env: { PULSE_SERVER: sound.address } });
    driver = app.session;
  });
  // Each case starts from rest, whatever an earlier one (passed or failed) left behind.
  beforeEach(() =>
    run(
      driver,
      `playback.stopPlayback();
       playback.setPlaybackRate(1);
       if (playback.getSnapshot().heterodyneEnabled) playback.toggleHeterodyne();
       session.settings.updateDrafts({ applyTimeExpansionToPlayback: false });
       session.settings.applySettings(false);`,
    ),
  );
  after(async () => {
    await app?.quit();
    await sound?.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  test("moves the playhead while playing and removes it at S", async () => {
    const file = toneFile("tone-2k.wav", { rate: 48000, frequency: 2000, seconds: 3 });
    await openWhole(driver, file, 48000 * 3);
    const playhead = () =>
      driver.execute(
        `const line = document.querySelector('canvas[data-panel="spectrogram"] ~ * [data-line="playhead"]');
         if (line === null || line.getClientRects().length === 0) return null;
         const area = line.parentElement.getBoundingClientRect();
         return ((line.getBoundingClientRect().left - area.left) / area.width) * 100;`,
      );
    assert.equal(await playhead(), null);
    await press(driver, " ");
    const first = await driver.waitUntil(playhead, (left) => left !== null && left > 0, {
      what: "the playhead to be drawn past the start",
    });
    await driver.waitUntil(playhead, (left) => left !== null && left > first + 5, {
      what: "the playhead to move on",
    });
    await press(driver, "s");
    await driver.waitUntil(playhead, (left) => left === null, { what: "the playhead to go" });
  });

  test("draws the heterodyne reference and tunes it with the wheel over the spectrogram", async () => {
    const file = toneFile("tone-41k.wav", { rate: 384000, frequency: 41000, seconds: 0.5 });
    await openWhole(driver, file, 192000);
    const reference = () =>
      driver.execute(
        `const line = document.querySelector('canvas[data-panel="spectrogram"] ~ * [data-line="heterodyne"]');
         const bar = document.querySelector('[role="group"][aria-label="Measurements"]');
         const readout = /Heterodyne: (\\S+ k?Hz)/.exec(bar.textContent);
         return { line: line === null ? null : line.textContent, top: line === null ? null : line.style.top,
                  bar: readout === null ? null : readout[1] };`,
      );
    assert.deepEqual(await reference(), { line: null, top: null, bar: null });
    // The whole band of the file on view, whatever an earlier file left.
    await run(
      driver,
      `frame.dispatchViewport({ type: "set-frequency-min", frequencyMin: 0 });
       frame.dispatchViewport({ type: "set-frequency-max", frequencyMax: 192000 });
       playback.toggleHeterodyne(); playback.tuneHeterodyne(40000);`,
    );
    await driver.waitUntil(reference, (seen) => seen.line === "40.00 kHz", {
      what: "the reference line at 40 kHz",
    });
    // A turn up over the middle of the spectrogram, once the loading mask is gone: whatever
    // lies there receives it.
    await driver.waitFor(
      () => driver.execute("return document.querySelector('[aria-busy=\"true\"]') === null;"),
      { what: "the graphs to be drawn" },
    );
    const used = await driver.execute(
      `const canvas = document.querySelector('canvas[data-panel="spectrogram"]');
       const rect = canvas.getBoundingClientRect();
       const target = document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
       const wheel = new WheelEvent("wheel", { deltaY: -120, bubbles: true, cancelable: true, clientX: rect.left + rect.width / 2, clientY: rect.top + rect.height / 2 });
       target.dispatchEvent(wheel);
       return wheel.defaultPrevented;`,
    );
    assert.equal(used, true, "the wheel's scrolling is stopped");
    const seen = await driver.waitUntil(reference, (state) => state.line === "41.00 kHz", {
      what: "the reference one step up",
    });
    assert.equal(seen.bar, "41.00 kHz");
    // 41 kHz on the 0–192 kHz band of a 384 kHz file.
    assert.ok(Math.abs(parseFloat(seen.top) - (1 - 41000 / 192000) * 100) < 0.01, seen.top);
    await run(driver, "playback.toggleHeterodyne();");
    await driver.waitUntil(reference, (state) => state.line === null, { what: "the line to go" });
  });

  test("plays a 384 kHz recording at rate 1/10 ten times longer and ten times lower", async () => {
    const seconds = 0.6;
    const file = toneFile("tone-40k.wav", { rate: 384000, frequency: 40000, seconds });
    await openWhole(driver, file, 384000 * seconds);
    await run(driver, "playback.setPlaybackRate(0.1);");
    const recording = sound.record();
    await press(driver, " ");
    await playedOut(driver, recording, seconds);
    const result = measure(await recording.stop());
    const [start, end] = result.extent;
    assert.ok(Math.abs(result.dominant - 4000) <= 40, `heard at ${result.dominant} Hz`);
    assert.ok(Math.abs(end - start - 10 * seconds) <= 0.15, `heard for ${end - start} s`);
    await run(driver, "playback.setPlaybackRate(1); playback.stopPlayback();");
  });

  test("streams a stereo recording at rate 1/10 with each channel's own tone on its side", async () => {
    // Any rate but 1 is rendered by the stream player, whatever the file's size.
    const seconds = 0.5;
    const file = toneFile("stereo-30k-50k.wav", {
      rate: 384000,
      frequency: [30000, 50000],
      seconds,
    });
    await openWhole(driver, file, 384000 * seconds);
    await run(driver, "playback.setPlaybackRate(0.1);");
    const recording = sound.record({ channels: 2 });
    await press(driver, " ");
    await playedOut(driver, recording, seconds);
    const samples = await recording.stop();
    const side = (offset) => samples.filter((_, index) => index % 2 === offset);
    const heard = [
      ["left", measure(side(0), 3000, 5000), 3000, 5000],
      ["right", measure(side(1), 3000, 5000), 5000, 3000],
    ];
    for (const [name, result, expected, other] of heard) {
      const [start, end] = result.extent;
      assert.ok(
        Math.abs(result.dominant - expected) <= expected / 100,
        `${name} heard at ${result.dominant} Hz`,
      );
      assert.ok(
        result.probes[String(other)] < result.amplitude / 100,
        `${name} carries ${other} Hz at ${result.probes[String(other)]} of ${result.amplitude}`,
      );
      assert.ok(Math.abs(end - start - 10 * seconds) <= 0.15, `${name} heard for ${end - start} s`);
    }
  });

  test("slows rate 1 by the time-expansion factor when that option is on", async () => {
    // Declared at 38.4 kHz, so the file is read as time-expanded ×10.
    const seconds = 0.4;
    const file = toneFile("te-4k.wav", { rate: 38400, frequency: 4000, seconds });
    await run(
      driver,
      "session.settings.updateDrafts({ applyTimeExpansionToPlayback: true }); session.settings.applySettings(false);",
    );
    await openWhole(driver, file, 38400 * seconds);
    const recording = sound.record();
    await press(driver, " ");
    await playedOut(driver, recording, seconds);
    const result = measure(await recording.stop());
    const [start, end] = result.extent;
    assert.ok(Math.abs(result.dominant - 400) <= 4, `heard at ${result.dominant} Hz`);
    assert.ok(Math.abs(end - start - 10 * seconds) <= 0.15, `heard for ${end - start} s`);
    await run(
      driver,
      "session.settings.updateDrafts({ applyTimeExpansionToPlayback: false }); session.settings.applySettings(false); playback.stopPlayback();",
    );
  });

  test("hears a 45 kHz call at 5 kHz through a 40 kHz detector, 4 kHz one wheel step up, until S", async () => {
    const file = toneFile("tone-45k.wav", { rate: 384000, frequency: 45000, seconds: 1 });
    await openWhole(driver, file, 384000);
    await run(driver, "playback.toggleHeterodyne(); playback.tuneHeterodyne(40000);");
    let recording = sound.record();
    await press(driver, " ");
    await recording.waitUntil(
      () => soundSoFar(recording).sounding > 1.5,
      "1.5 s of heterodyne sound",
    );
    let result = measure(await recording.stop(), 3200, 5000);
    assert.ok(Math.abs(result.dominant - 5000) <= 50, `heard at ${result.dominant} Hz`);
    assert.ok(
      result.probes["3200"] < result.amplitude / 100,
      `3.2 kHz at ${result.probes["3200"]} of ${result.amplitude}`,
    );

    const tuned = await run(
      driver,
      "playback.tuneHeterodyneWithWheel({ deltaY: -1, shiftKey: false }, 192000); return playback.getSnapshot().heterodyneFrequency;",
    );
    assert.equal(tuned, 41000);
    recording = sound.record();
    await recording.waitUntil(() => soundSoFar(recording).sounding > 1, "1 s of retuned sound");
    result = measure(await recording.stop());
    assert.ok(Math.abs(result.dominant - 4000) <= 40, `heard at ${result.dominant} Hz`);

    recording = sound.record();
    await recording.waitUntil(() => soundSoFar(recording).sounding > 0.2, "the sound before S");
    await press(driver, "s");
    await recording.waitUntil(() => soundSoFar(recording).silentTail > 0.5, "silence after S");
    await driver.waitUntil(
      () => playbackState(driver),
      (state) => !state.isPlaying && state.currentTime === 0,
      { what: "the stop" },
    );
    await recording.stop();
  });

  test("gives nothing below the cutoff for a 50 kHz call at the 40 kHz reference", async () => {
    const file = toneFile("tone-50k.wav", { rate: 384000, frequency: 50000, seconds: 1 });
    await openWhole(driver, file, 384000);
    await run(
      driver,
      "if (!playback.getSnapshot().heterodyneEnabled) playback.toggleHeterodyne(); playback.tuneHeterodyne(40000);",
    );
    const recording = sound.record();
    await press(driver, " ");
    await recording.waitUntil(
      () => soundSoFar(recording).sounding > 1.5,
      "1.5 s of heterodyne sound",
    );
    const result = measure(await recording.stop(), 1800, 10000);
    await press(driver, "s");
    assert.ok(Math.abs(result.dominant - 10000) <= 100, `heard at ${result.dominant} Hz`);
    assert.ok(
      result.strongestBelow6k < result.probes["10000"] / 30,
      `strongest below 6 kHz ${result.strongestBelow6k}, 10 kHz at ${result.probes["10000"]}`,
    );
  });
});
