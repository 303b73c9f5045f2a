// The main window's frame end to end: the welcome card at start, then recordings opened through
// the document controller (reached through window.__veloranAutomation.frame), whose metadata strip
// must show what Python's wave module reads from the same files, and the WAV metadata warning
// for a header whose byte rate disagrees with its sample rate; and the spectrogram drawn for a
// synthetic recording once the loading mask lifts.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { launch, openInMainWindow } from "./app.mjs";
import { noiseRecording, waveFacts, withByteRate } from "./wav-fixtures.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-frame-"));

// One second of 16-bit mono noise under a canonical 44-byte header.
function recording(name, rate) {
  return noiseRecording(path.join(folder, name), { rate, seconds: 1 });
}

// Whether the mask is gone, and how many distinct opaque colours a grid of the first spectrogram
// canvas's pixels holds: an undrawn canvas is transparent, one without tiles a single colour.
function spectrogramState(driver) {
  return driver.execute(
    `const canvas = document.querySelector('canvas[data-panel="spectrogram"]');
     const masked = document.querySelector('.loading-mask') !== null;
     if (!canvas || canvas.width === 0 || canvas.height === 0) return { masked, colours: 0 };
     const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
     const colours = new Set();
     for (let y = 0; y < canvas.height; y += 7) {
       for (let x = 0; x < canvas.width; x += 7) {
         const i = (y * canvas.width + x) * 4;
         if (data[i + 3] === 255) colours.add(data[i] * 65536 + data[i + 1] * 256 + data[i + 2]);
       }
     }
     return { masked, colours: colours.size };`,
  );
}

function stripState(driver) {
  return driver.execute(
    `const text = (selector) => { const node = document.querySelector(selector); return node ? node.textContent : null; };
     return { file: text('.metadata-file'),
              facts: Array.from(document.querySelectorAll('.metadata-fact'), (node) => node.textContent),
              warning: text('.wav-metadata-warning'),
              canvases: document.querySelectorAll('canvas[data-panel="spectrogram"]').length };`,
  );
}

function waitForStrip(driver, file) {
  return driver.waitUntil(
    () => stripState(driver),
    (state) => state.file === file && state.facts.length === 4,
    { what: `the strip to show ${file}` },
  );
}

describe("the main window's frame", () => {
  let app;
  let driver;
  before(async () => {
    app = await launch();
    driver = app.session;
  });
  after(() => app.quit());

  test("starts on the welcome card with no file selected", async () => {
    const state = await driver.execute(
      `return { title: document.querySelector('.welcome-card h1')?.textContent,
                buttons: Array.from(document.querySelectorAll('.welcome-card button'), (b) => b.textContent),
                file: document.querySelector('.metadata-file')?.textContent,
                facts: document.querySelectorAll('.metadata-fact').length };`,
    );
    assert.deepEqual(state, {
      title: "Ready for analysis",
      buttons: ["Open directory", "Open file"],
      file: "No file selected",
      facts: 0,
    });
  });

  // 384 kHz opens at factor 1; 44.1 kHz is taken as time-expanded ×10, so the strip shows the
  // recording's real rate and a tenth of the stored duration.
  for (const [name, rate, factor] of [
    ["ultrasound.wav", 384000, 1],
    ["expanded.wav", 44100, 10],
  ]) {
    test(`shows the interpreted facts of ${name}`, async () => {
      const file = recording(name, rate);
      const facts = waveFacts(file);
      await openInMainWindow(driver, file);
      const strip = await waitForStrip(driver, name);
      const shownRate = (facts.rate * factor).toLocaleString("fr-FR").replace(/\s/g, " ");
      assert.deepEqual(strip.facts, [
        `${shownRate} Hz`,
        `${facts.bits} bits`,
        `${(facts.frames / facts.rate / factor).toFixed(2)} s`,
        "Mono",
      ]);
      assert.equal(strip.warning, null);
      assert.equal(strip.canvases, 1);
    });
  }

  test("warns about a byte rate that stands for another sample rate", async () => {
    const source = recording("source.wav", 44100);
    const file = withByteRate(source, path.join(folder, "inconsistent.wav"), 44100 * 2 * 2);
    const facts = waveFacts(file);
    await openInMainWindow(driver, file);
    await waitForStrip(driver, "inconsistent.wav");
    const strip = await driver.waitFor(
      async () => {
        const state = await stripState(driver);
        return state.warning === null ? null : state;
      },
      { what: "the metadata warning" },
    );
    assert.equal(
      strip.warning,
      `Inconsistent WAV metadata: the RIFF block declares 44 100 Hz, but the byte rate corresponds to 88 200 Hz and ${(facts.frames / 88200).toFixed(2)} s. Check the sample rate used in Audio Format.`,
    );
  });

  test("draws the spectrogram of a recording and lifts the loading mask", async () => {
    const file = path.join(folder, "mixed.wav");
    execFileSync("/usr/bin/python3", [
      path.resolve(import.meta.dirname, "../../tools/synth/make_recording.py"),
      "--kind",
      "mixed",
      "--rate",
      "384000",
      "--duration",
      "2",
      "--out",
      file,
    ]);
    await openInMainWindow(driver, file);
    await waitForStrip(driver, "mixed.wav");
    await driver.waitUntil(
      () => spectrogramState(driver),
      (state) => !state.masked && state.colours > 8,
      { what: "the spectrogram to be drawn" },
    );
  });
});
