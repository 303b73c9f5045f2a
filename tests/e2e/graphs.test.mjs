// The graphs end to end: a tone at a known time and frequency lands on the spectrogram's pixels
// where the view and the band put it, in colours of the palette's table (rebuilt here from the
// palette's stops); and both graphs of both channels stack as the layout rules say, with the
// oscillogram's colour following the panel's position.
import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { inPage, launch, openInMainWindow } from "./app.mjs";
import { toneRecording } from "./wav-fixtures.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-graphs-"));

// A 32-bit float recording at 38,400 Hz: silence, with a tone of `frequency` Hz at amplitude 0.5
// from `from` to `to` seconds in every channel. Float samples keep the silence at exact zeros.
function toneFile(name, options) {
  return toneRecording(path.join(folder, name), { rate: 38400, ...options });
}

// The "prism" palette's stops and the 256-entry table for contrast 0: colour at p ÷ 255,
// interpolated between the stops around it, each component rounded half to even.
const PRISM = [
  [0, [255, 255, 255]],
  [0.1582, [255, 255, 255]],
  [0.32398, [255, 0, 0]],
  [0.45408, [255, 220, 0]],
  [0.52551, [0, 255, 0]],
  [0.66582, [0, 255, 235]],
  [0.83673, [0, 55, 255]],
  [1, [0, 6, 43]],
];

function roundHalfEven(value) {
  const floor = Math.floor(value);
  const rest = value - floor;
  if (rest !== 0.5) return Math.round(value);
  return floor % 2 === 0 ? floor : floor + 1;
}

function prismTable() {
  return Array.from({ length: 256 }, (_, p) => {
    const v = p / 255;
    const b = PRISM.findIndex(([position]) => position >= v);
    if (b <= 0) return PRISM[0][1];
    const [pa, ca] = PRISM[b - 1];
    const [pb, cb] = PRISM[b];
    const t = (v - pa) / (pb - pa);
    return ca.map((c, i) => Math.min(255, Math.max(0, roundHalfEven(c + (cb[i] - c) * t))));
  });
}

const table = prismTable();
const indexOfColour = new Map();
table.forEach(([r, g, b], index) => {
  const key = (r << 16) | (g << 8) | b;
  // Equal neighbouring entries (the white run at the bottom) keep the lowest index.
  if (!indexOfColour.has(key)) indexOfColour.set(key, index);
});

// The first spectrogram canvas's pixels with the view and band it was drawn for, once the
// loading mask is gone and the tiles of the whole view are in.
async function settledSpectrogram(driver) {
  await driver.waitFor(
    () =>
      driver.execute(
        `const frame = window.__veloranAutomation.frame;
         return document.querySelector('.loading-mask') === null && frame.getSnapshot().firstTileDrawn;`,
      ),
    { what: "the first tile" },
  );
  // Later tiles follow the first within a few frames; two checksums in a row agreeing means settled.
  let previous = null;
  for (let attempt = 0; attempt < 50; attempt += 1) {
    const checksum = await driver.execute(
      `const canvas = document.querySelector('canvas[data-panel="spectrogram"]');
       const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
       let sum = 0;
       for (let i = 0; i < data.length; i += 1) sum = (sum * 31 + data[i]) % 2147483647;
       return sum;`,
    );
    if (checksum === previous) break;
    previous = checksum;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  const image = await driver.execute(
    `const canvas = document.querySelector('canvas[data-panel="spectrogram"]');
     const { viewport } = window.__veloranAutomation.frame.getSnapshot();
     const { sampleRate } = window.__veloranAutomation.frame.document.store.getSnapshot();
     const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
     let binary = '';
     for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
     return { width: canvas.width, height: canvas.height, viewport, sampleRate, pixels: btoa(binary) };`,
  );
  return { ...image, pixels: Buffer.from(image.pixels, "base64") };
}

function pixelIndex(image, x, y) {
  const i = (y * image.width + x) * 4;
  const [r, g, b, a] = image.pixels.subarray(i, i + 4);
  assert.equal(a, 255, `pixel ${x},${y} is opaque`);
  const index = indexOfColour.get((r << 16) | (g << 8) | b);
  assert.notEqual(
    index,
    undefined,
    `pixel ${x},${y} (${r},${g},${b}) is a colour of the palette's table`,
  );
  return index;
}

describe("graphs", () => {
  let app;
  let driver;
  before(async () => {
    app = await launch();
    driver = app.session;
  });
  after(() => app.quit());

  test("a tone lands on the rows of its frequency and the columns of its time", async () => {
    const tone = { frequency: 6000, from: 0.5, to: 1 };
    const file = toneFile("tone.wav", { channels: 1, seconds: 2, ...tone });
    await openInMainWindow(driver, file);
    const image = await settledSpectrogram(driver);
    const { viewport, sampleRate } = image;
    const nyquist = sampleRate / 2;
    const top = viewport.frequencyMax <= 0 ? nyquist : Math.min(nyquist, viewport.frequencyMax);
    const bottom = viewport.frequencyMin;
    const rowOf = (frequency) => Math.round(((top - frequency) / (top - bottom)) * image.height);
    const columnOf = (time) =>
      Math.floor(((time - viewport.start) / viewport.duration) * image.width);
    assert.ok(columnOf(tone.to) < image.width, "the tone ends inside the view");

    // Every sampled pixel is a colour of the table.
    for (let y = 0; y < image.height; y += 13) {
      for (let x = 0; x < image.width; x += 17) pixelIndex(image, x, y);
    }

    // Down the column in the middle of the tone, the strongest rows sit on its frequency.
    const middle = columnOf((tone.from + tone.to) / 2);
    const column = Array.from({ length: image.height }, (_, y) => pixelIndex(image, middle, y));
    const strongest = Math.max(...column);
    const strongRows = column.flatMap((index, y) => (index === strongest ? [y] : []));
    const centre = (strongRows[0] + strongRows.at(-1)) / 2;
    assert.ok(strongest >= 192, `the tone is strong (index ${strongest})`);
    assert.ok(
      Math.abs(centre - rowOf(tone.frequency)) <= 2,
      `tone row ${centre}, expected ${rowOf(tone.frequency)}`,
    );
    assert.equal(column[rowOf(15000)], 0, "far from the tone the column has the bottom colour");

    // Along its row, the tone is strong from its start to its end, within one analysis window.
    const row = rowOf(tone.frequency);
    const strongColumns = [];
    for (let x = 0; x < image.width; x += 1)
      if (pixelIndex(image, x, row) >= 128) strongColumns.push(x);
    const window = Math.ceil((512 / sampleRate / viewport.duration) * image.width) + 1;
    assert.ok(
      Math.abs(strongColumns[0] - columnOf(tone.from)) <= window,
      `onset at ${strongColumns[0]}, expected ${columnOf(tone.from)} ± ${window}`,
    );
    assert.ok(
      Math.abs(strongColumns.at(-1) - columnOf(tone.to)) <= window,
      `end at ${strongColumns.at(-1)}, expected ${columnOf(tone.to)} ± ${window}`,
    );
    assert.equal(
      pixelIndex(image, columnOf(tone.from / 2), row),
      0,
      "silence before the tone has the bottom colour",
    );
  });

  test("both graphs of both channels stack in pairs, and the waveform colour follows the panel", async () => {
    const file = toneFile("stereo.wav", {
      channels: 2,
      seconds: 1,
      frequency: 3000,
      from: 0.2,
      to: 0.8,
    });
    await openInMainWindow(driver, file);
    const layout = await inPage(
      driver,
      `const frame = window.__veloranAutomation.frame;
       frame.setGraphs({ showSpectrogram: true, showWaveform: true });
       await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
       const area = document.querySelector('.graph-panels').getBoundingClientRect();
       return Array.from(document.querySelectorAll('.graph-panel'), (panel) => {
         const box = panel.getBoundingClientRect();
         const drawing = panel.querySelector('.drawing-area').getBoundingClientRect();
         const axis = panel.querySelector('.panel-axis').getBoundingClientRect();
         const time = panel.querySelector('.time-axis').getBoundingClientRect();
         return { kind: panel.dataset.panel, channel: Number(panel.dataset.channel), top: box.top - area.top,
                  height: box.height, areaHeight: area.height, axisWidth: axis.width, drawingLeft: drawing.left - box.left,
                  timeBelow: time.top - drawing.bottom, timeLeft: time.left - drawing.left,
                  tags: Array.from(panel.querySelectorAll('.panel-tag'), (tag) => tag.textContent) };
       });`,
    );
    if (layout.error) throw new Error(layout.error);
    const panels = layout.value;
    assert.deepEqual(
      panels.map(({ kind, channel }) => `${kind} ${channel}`),
      ["oscillogram 0", "spectrogram 0", "oscillogram 1", "spectrogram 1"],
    );
    const pair = (panels[0].areaHeight - 8) / 2;
    const oscillogram = (pair - 8) / 3;
    const expected = [
      { top: 0, height: oscillogram },
      { top: oscillogram + 8, height: pair - 8 - oscillogram },
      { top: pair + 8, height: oscillogram },
      { top: pair + 8 + oscillogram + 8, height: pair - 8 - oscillogram },
    ];
    panels.forEach((panel, i) => {
      assert.ok(
        Math.abs(panel.top - expected[i].top) <= 1,
        `panel ${i} top ${panel.top}, expected ${expected[i].top}`,
      );
      assert.ok(
        Math.abs(panel.height - expected[i].height) <= 1,
        `panel ${i} height ${panel.height}, expected ${expected[i].height}`,
      );
      assert.equal(panel.axisWidth, 45);
      assert.equal(panel.drawingLeft, 53);
      assert.equal(panel.timeLeft, 0, "the time axis lines up with the drawing area");
      assert.ok(
        panel.timeBelow >= 0 && panel.timeBelow <= 1,
        "the time axis sits under the drawing area",
      );
      assert.equal(panel.tags[0], i < 2 ? "Gauche" : "Droit");
    });

    // With the left channel hidden, the right one comes first and takes the first colour.
    const colours = await inPage(
      driver,
      `window.__veloranAutomation.session.settings.setChannelVisibility(false, true);
       await new Promise((resolve) => setTimeout(resolve, 300));
       const panels = Array.from(document.querySelectorAll('.graph-panel'), (panel) => panel.dataset.panel + ' ' + panel.dataset.channel);
       const canvas = document.querySelector('canvas[data-panel="oscillogram"]');
       const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
       const seen = new Set();
       for (let i = 0; i < data.length; i += 4) seen.add('#' + [data[i], data[i + 1], data[i + 2]].map((c) => c.toString(16).padStart(2, '0')).join(''));
       return { panels, first: seen.has('#267f9f'), second: seen.has('#7a55b5') };`,
    );
    if (colours.error) throw new Error(colours.error);
    assert.deepEqual(colours.value, {
      panels: ["oscillogram 1", "spectrogram 1"],
      first: true,
      second: false,
    });
  });

  test("a resized window redraws its canvases at their new size", async () => {
    const sizes = () =>
      driver.execute(
        `return Array.from(document.querySelectorAll('canvas.panel-canvas'), (canvas) =>
           [canvas.dataset.panel, canvas.width, Math.round(canvas.clientWidth * devicePixelRatio)]);`,
      );
    const before = await sizes();
    const rect = await driver.rect();
    await driver.setRect({ width: rect.width - 200, height: rect.height });
    // Oscillograms match their area exactly; spectrograms too while under the pixel cap.
    await driver.waitUntil(
      sizes,
      (now) => now.every(([, width, area], i) => area < before[i][2] && width === area),
      { what: `the canvases, ${JSON.stringify(before)} before, to be redrawn at the new width` },
    );
    await driver.setRect(rect);
  });
});
