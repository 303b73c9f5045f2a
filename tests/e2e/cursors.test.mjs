// Cursors end to end with real pointer input through WebDriver: a drag on the left channel of a
// stereo recording selects on that channel only, a box in measure mode reads its duration and
// bandwidth from the pixels it covers, and zoom to selection makes the selection the view.
import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { launch, openInMainWindow } from "./app.mjs";
import { drag, KEYS, pressKeys } from "./webdriver.mjs";
import { toneRecording } from "./wav-fixtures.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-cursors-"));
const SHIFT = "\uE008";

async function openWhenDrawn(driver, file) {
  await openInMainWindow(driver, file);
  await driver.waitFor(
    () =>
      driver.execute(
        `const frame = window.__veloranAutomation.frame;
         return document.querySelector('[aria-busy="true"]') === null && frame.getSnapshot().firstTileDrawn;`,
      ),
    { what: "the first tile" },
  );
}

// The spectrogram canvas of a channel in window coordinates, with the view and band it shows.
function spectrogramBox(driver, channel) {
  return driver.execute(
    `const canvas = document.querySelector('canvas[data-panel="spectrogram"][data-channel="' + arguments[0] + '"]');
     const rect = canvas.getBoundingClientRect();
     const frame = window.__veloranAutomation.frame;
     const { viewport } = frame.getSnapshot();
     const { sampleRate } = frame.document.store.getSnapshot();
     const top = viewport.frequencyMax <= 0 ? sampleRate / 2 : Math.min(sampleRate / 2, viewport.frequencyMax);
     return { left: rect.left, top: rect.top, width: rect.width, height: rect.height,
              start: viewport.start, duration: viewport.duration, low: viewport.frequencyMin, high: top };`,
    channel,
  );
}

const cursorState = (driver) =>
  driver.execute(`return window.__veloranAutomation.frame.cursors.getSnapshot();`);

const timeAt = (box, x) => box.start + ((Math.round(x) - box.left) / box.width) * box.duration;
const frequencyAt = (box, y) =>
  box.high - ((Math.round(y) - box.top) / box.height) * (box.high - box.low);

describe("cursors", () => {
  let app;
  let driver;
  before(async () => {
    app = await launch();
    driver = app.session;
    const file = toneRecording(path.join(folder, "stereo.wav"), {
      rate: 38400,
      channels: 2,
      seconds: 2,
      frequency: 6000,
      from: 0.5,
      to: 1,
    });
    await openWhenDrawn(driver, file);
  });
  after(() => app.quit());

  test("a drag on the left channel selects its time span on that channel only", async () => {
    const box = await spectrogramBox(driver, 0);
    const from = { x: box.left + box.width * 0.2, y: box.top + box.height / 2 };
    const to = { x: box.left + box.width * 0.6, y: box.top + box.height / 2 };
    await drag(driver, from, to);
    const onePixel = box.duration / box.width;
    await driver.waitFor(async () => (await cursorState(driver)).temporalSelection !== null, {
      what: "a selection",
    });
    const { temporalSelection } = await cursorState(driver);
    assert.equal(temporalSelection.channel, 0);
    assert.ok(Math.abs(temporalSelection.start - timeAt(box, from.x)) <= onePixel);
    assert.ok(Math.abs(temporalSelection.end - timeAt(box, to.x)) <= onePixel);
    const shownOn = await driver.execute(
      `return Array.from(document.querySelectorAll('.graph-panel')).filter((panel) =>
         panel.querySelector('.cursor-selection') !== null).map((panel) => Number(panel.dataset.channel));`,
    );
    assert.ok(shownOn.length > 0 && shownOn.every((channel) => channel === 0), `${shownOn}`);
  });

  test("a box in measure mode reads the duration and bandwidth it covers", async () => {
    await pressKeys(driver, "m", [KEYS.control, SHIFT]);
    await driver.waitFor(async () => (await cursorState(driver)).mode === "measure", {
      what: "measure mode",
    });
    const box = await spectrogramBox(driver, 1);
    const from = { x: box.left + box.width * 0.3, y: box.top + box.height * 0.25 };
    const to = { x: box.left + box.width * 0.5, y: box.top + box.height * 0.6 };
    await drag(driver, from, to);
    await driver.waitFor(
      async () => (await cursorState(driver)).temporalSelection?.frequencyMax !== undefined,
      { what: "a time-frequency selection" },
    );
    const { temporalSelection: selection } = await cursorState(driver);
    const oneColumn = box.duration / box.width;
    const oneRow = (box.high - box.low) / box.height;
    const width = timeAt(box, to.x) - timeAt(box, from.x);
    const band = frequencyAt(box, from.y) - frequencyAt(box, to.y);
    assert.ok(Math.abs(selection.end - selection.start - width) <= oneColumn);
    assert.ok(Math.abs(selection.frequencyMax - selection.frequencyMin - band) <= oneRow);
    const bar = await driver.execute(
      `return document.querySelector('[role="group"][aria-label="Measurements"]').textContent;`,
    );
    assert.match(bar, /Duration Δt:/);
    assert.match(bar, /Bandwidth Δf:/);
  });

  test("zoom to selection makes the selection the view", async () => {
    const { temporalSelection: selection } = await cursorState(driver);
    await driver.execute(`window.__veloranAutomation.frame.cursors.zoomTemporalSelection();`);
    await driver.waitFor(
      async () => {
        const { viewport } = await driver.execute(
          `return window.__veloranAutomation.frame.getSnapshot();`,
        );
        return (
          Math.abs(viewport.start - selection.start) < 1e-9 &&
          Math.abs(viewport.duration - (selection.end - selection.start)) < 1e-9
        );
      },
      { what: "the view on the selection" },
    );
  });
});
