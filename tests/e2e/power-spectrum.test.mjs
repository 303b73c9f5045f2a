// The power spectrum end to end: a recording with two tones, a selection, Ctrl+Shift+P; the
// stored result against NumPy's estimator on the same samples, the peak readout on the stronger
// tone, a picked FFT size lengthening the selection made at the marker, a reopened window
// showing the last result at once, and the curve saved as CSV through a save dialog (the fake
// portal) that names it a power spectrum CSV.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { inPage, launch } from "./app.mjs";
import { FakePortal, fileUri } from "./fake-portal.mjs";
import { click, WEB_ELEMENT } from "./webdriver.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-power-"));
const RATE = 96000;

// 32-bit float mono: a strong tone and a weaker one, with a little fixed-seed noise.
function twoTones(name, strong, weak) {
  const file = path.join(folder, name);
  execFileSync("/usr/bin/python3", [
    "-c",
    `import sys, struct, numpy as np
rate = ${RATE}
t = np.arange(rate) / rate
x = 0.5 * np.sin(2 * np.pi * ${strong} * t) + 0.1 * np.sin(2 * np.pi * ${weak} * t)
x = (x + np.random.default_rng(3).normal(0, 0.001, rate)).astype('<f4')
data = x.tobytes()
fmt = struct.pack('<HHIIHH', 3, 1, rate, rate * 4, 4, 32)
with open(sys.argv[1], 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(data)) + b'WAVE')
    f.write(b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data)`,
    file,
  ]);
  return file;
}

// NumPy's estimator over samples [start, start + count) of the file, at `rate` Hz.
function numpySpectrum(file, start, count, fftSize, rate) {
  const estimator = readFileSync(
    new URL("../../ui/src/analysis/power-spectrum/numpy-power-spectrum.ts", import.meta.url),
    "utf8",
  );
  const source = estimator.match(/String\.raw`([\s\S]*?)`;/)[1];
  const answer = execFileSync("/usr/bin/python3", [
    "-c",
    `${source}
import sys, json
x = np.fromfile(sys.argv[1], dtype='<f4', offset=44)[int(sys.argv[2]): int(sys.argv[2]) + int(sys.argv[3])]
levels = power_spectrum(x, int(sys.argv[4]), "hann")
print(json.dumps([float(v) for v in levels]))`,
    file,
    String(start),
    String(count),
    String(fftSize),
  ]);
  const levels = JSON.parse(answer);
  return levels.map((decibels, k) => ({ frequency: (k * rate) / fftSize, decibels }));
}

async function inMain(driver, body, ...args) {
  await driver.switchToLabel("main");
  const answer = await inPage(
    driver,
    `const { session, frame } = window.__veloranAutomation; const cursors = frame.cursors; ${body}`,
    ...args,
  );
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

async function pressCtrlShift(driver, key) {
  const CONTROL = "\uE009";
  const SHIFT = "\uE008";
  await driver.request("POST", "/actions", {
    actions: [
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: CONTROL },
          { type: "keyDown", value: SHIFT },
          { type: "keyDown", value: key },
          { type: "keyUp", value: key },
          { type: "keyUp", value: SHIFT },
          { type: "keyUp", value: CONTROL },
        ],
      },
    ],
  });
}

function storedResult(driver) {
  return inMain(driver, "return JSON.parse(localStorage.getItem('veloran-power-spectrum'));");
}

async function waitForStored(driver, accept, what) {
  return driver.waitUntil(
    () => storedResult(driver),
    (result) => result !== null && accept(result),
    { what },
  );
}

// The power spectrum page's readouts, as a screen reader finds them.
async function pageReadouts(driver) {
  await driver.switchToLabel("power-spectrum");
  return driver.execute(
    `const peak = document.querySelector('[aria-label="Peak"]');
     const select = document.querySelector('select[aria-label="FFT size"]');
     return { peak: peak ? peak.textContent : null, fft: select ? select.value : null,
              footer: document.querySelector('footer') ? document.querySelector('footer').textContent : null };`,
  );
}

describe("power spectrum", () => {
  let app;
  let driver;
  let portal;
  before(async () => {
    portal = await FakePortal.start(folder);
    app = await launch();
    driver = app.session;
  });
  after(async () => {
    await app?.quit();
    await portal?.stop();
  });

  test("follows a selection, reads the stronger tone's peak, lengthens its own selection and reopens at once", async () => {
    const file = twoTones("two-tones.wav", 21000, 33000);
    await inMain(
      driver,
      "await frame.document.openFile({ name: 'two-tones.wav', path: args[0], kind: 'file', children: [] });",
      file,
    );
    await driver.waitFor(
      () =>
        inMain(
          driver,
          "const s = frame.document.store.getSnapshot(); return s.channels.length > 0 && s.channels[0].length === args[0];",
          RATE,
        ),
      { what: "the recording in memory" },
    );
    const factor = await inMain(
      driver,
      `const applied = session.settings.getSnapshot().applied;
       return applied.soundFormatSampleRate / frame.document.store.getSnapshot().sampleRate * applied.timeExpansionFactor;`,
    );

    await inMain(
      driver,
      "cursors.dispatchSelection({ type: 'set-range', selection: { start: 0.2, end: 0.3, channel: null } });",
    );
    await driver.switchToLabel("main");
    await pressCtrlShift(driver, "P");
    const result = await waitForStored(
      driver,
      (stored) => stored.values.length === 256,
      "the first result",
    );

    const start = Math.floor(0.2 * RATE);
    const expected = numpySpectrum(file, start, Math.ceil(0.3 * RATE) - start, 512, RATE * factor);
    assert.equal(result.settings.fftSize, 512);
    result.values.forEach((point, k) => {
      assert.ok(Math.abs(point.frequency - expected[k].frequency) < 1e-6, `frequency of bin ${k}`);
      assert.ok(
        Math.abs(point.decibels - expected[k].decibels) < 1e-6,
        `bin ${k}: ${point.decibels} against ${expected[k].decibels}`,
      );
    });

    const bin = (RATE * factor) / 512;
    const readouts = await driver.waitUntil(
      () => pageReadouts(driver),
      (state) => /kHz/.test(state.peak ?? ""),
      { what: "the peak readout" },
    );
    const peakKhz = Number(readouts.peak.match(/([\d.]+) kHz/)[1]);
    assert.ok(
      Math.abs(peakKhz * 1000 - 21000 * factor) <= bin,
      `peak ${readouts.peak}, expected ${21000 * factor} Hz ± ${bin}`,
    );
    assert.equal(readouts.footer.startsWith(result.interval), true);

    // A marker without a selection: opening again makes a selection of one FFT length there.
    await inMain(
      driver,
      `cursors.dispatchSelection({ type: 'set-range', selection: null });
       cursors.dispatchSelection({ type: 'set-marker', marker: 0.5 });
       cursors.dispatchSelection({ type: 'set-channel', channel: 0 });`,
    );
    await pressCtrlShift(driver, "P");
    const selectionLength = () =>
      inMain(
        driver,
        "const s = cursors.getSnapshot().temporalSelection; return s === null ? null : Math.round((s.end - s.start) * args[0]);",
        RATE,
      );
    await driver.waitUntil(selectionLength, (length) => length === 512, {
      what: "a 512-sample selection at the marker",
    });

    await driver.switchToLabel("power-spectrum");
    const option = await driver.request("POST", "/element", {
      using: "xpath",
      value: "//select[@aria-label='FFT size']/option[.='2048']",
    });
    await driver.request("POST", `/element/${option[WEB_ELEMENT]}/click`, {});
    await driver.waitUntil(selectionLength, (length) => length === 2048, {
      what: "the selection lengthened to 2048 samples",
    });
    await waitForStored(
      driver,
      (stored) => stored.settings.fftSize === 2048 && stored.values.length === 1024,
      "the 2048-point result",
    );
    assert.equal(
      await inMain(driver, "return session.settings.getSnapshot().applied.powerSettings.fftSize;"),
      512,
    );

    // Closed and reopened: the settings' size again, and the stored curve shown before any update.
    // Until the closing window has gone, the driver stays on the main window (switching to a
    // window being destroyed ends the session).
    await inMain(driver, "await session.windows.togglePowerSpectrum();");
    const inCurrent = async (body) => (await inPage(driver, body)).value;
    await driver.waitFor(
      async () => (await inCurrent("return await veloran.shell('listWindows');")).length === 1,
      {
        what: "the window to close",
      },
    );
    await driver.waitFor(async () => (await driver.windowHandles()).length === 1, {
      what: "one window handle",
    });
    await waitForStored(
      driver,
      (stored) => stored.settings.fftSize === 512,
      "the stored result back on the settings' size",
    );
    await inMain(driver, "await session.windows.openPowerSpectrum();");
    const reopened = await driver.waitUntil(
      () => pageReadouts(driver),
      (state) => state.fft !== null,
      { what: "the reopened page" },
    );
    assert.equal(reopened.fft, "512");
  });

  test("saves the curve as CSV through a dialog that names it a power spectrum CSV", async () => {
    const stored = await waitForStored(driver, (result) => result.values.length > 0, "a result");
    const chosen = path.join(folder, "spectrum.csv");
    portal.answer({ uris: [fileUri(chosen)] });
    const callsBefore = portal.calls().length;
    await driver.switchToLabel("power-spectrum");
    await click(driver, "//button[normalize-space()='Save CSV']");
    await driver.waitFor(
      () => driver.execute("return document.body.textContent.includes('Power spectrum saved:');"),
      { what: "the saved notice" },
    );
    const [call] = portal.calls().slice(callsBefore);
    assert.equal(call.method, "SaveFile");
    assert.equal(call.options.current_name, "Veloran_power_spectrum.csv");
    assert.equal(call.options.filters[0][0], "Power spectrum CSV");
    const lines = readFileSync(chosen, "utf8").trimEnd().split("\r\n");
    assert.equal(lines[1], "Frequency (Hz),Level (dB)");
    assert.equal(lines.length, 2 + stored.values.length);
    assert.equal(Number(lines[2 + 10].split(",")[0]), stored.values[10].frequency);
  });
});
