// Editing end to end in the real executable: edits made through the keys, the Edit menu and the
// Filters dialog, saved through the real save dialog (the fake portal answers it), and the saved
// file compared frame by frame with what SciPy and NumPy compute from the original.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { inPage, launch } from "./app.mjs";
import { FakePortal, fileUri } from "./fake-portal.mjs";
import { noiseRecording } from "./wav-fixtures.mjs";
import { WEB_ELEMENT, click, pressKeys, pressWithCtrl } from "./webdriver.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-editing-"));
const REFERENCE = path.resolve(import.meta.dirname, "edit_reference.py");

const menuTitle = (name) =>
  `//*[@role='menubar' and @aria-label='Main menu']/*/*[@role='menuitem' and normalize-space()='${name}']`;
const menuItem = (menu, name) =>
  `//*[@role='menu' and @aria-label='${menu}']/*/*[@role='menuitem' and @aria-label='${name}']`;
const dialog = (title) => `//*[@role='dialog' and .//*[normalize-space()='${title}']]`;
const dialogField = (title, label, tag) =>
  `${dialog(title)}//label[span[normalize-space()='${label}']]/${tag}`;

function reference(...args) {
  return JSON.parse(
    execFileSync("/usr/bin/python3", [REFERENCE, ...args.map(String)], { encoding: "utf8" }),
  );
}

// A WAV file of 0.1 s at 48 kHz in the given encoding, its samples drawn from a fixed seed:
// integer codes of every value, or floats within ±1.5 (beyond full scale, as float files allow).
function encodedRecording(file, { audioFormat, bits, channels }) {
  const frames = 4800;
  const width = bits / 8;
  const data = Buffer.alloc(frames * channels * width);
  let seed = 0x2545f491 ^ (audioFormat * 131 + bits * 7 + channels);
  const next = () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return seed / 2 ** 32;
  };
  for (let at = 0; at < data.length; at += width) {
    if (audioFormat === 3 && bits === 32) data.writeFloatLE(next() * 3 - 1.5, at);
    else if (audioFormat === 3) data.writeDoubleLE(next() * 3 - 1.5, at);
    else for (let b = 0; b < width; b += 1) data[at + b] = Math.floor(next() * 256);
  }
  const header = Buffer.alloc(44);
  header.write("RIFF", 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write("WAVEfmt ", 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(audioFormat, 20);
  header.writeUInt16LE(channels, 22);
  header.writeUInt32LE(48000, 24);
  header.writeUInt32LE(48000 * channels * width, 28);
  header.writeUInt16LE(channels * width, 32);
  header.writeUInt16LE(bits, 34);
  header.write("data", 36);
  header.writeUInt32LE(data.length, 40);
  writeFileSync(file, Buffer.concat([header, data]));
  return { file, frames, data };
}

async function run(driver, body, ...args) {
  const answer = await inPage(
    driver,
    `const { frame, editing } = window.__veloranAutomation; ${body}`,
    ...args,
  );
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

// The document as the tests compare it.
function documentState(driver) {
  return run(
    driver,
    `const doc = frame.document.store.getSnapshot();
     return { path: doc.activeFile?.path ?? null, name: doc.activeFile?.name ?? null,
              dirty: doc.isDirty, history: doc.undoHistory.length, length: doc.timeline?.length ?? 0,
              channels: doc.timeline?.channelCount ?? 0, clipboard: doc.audioClipboard?.[0]?.length ?? 0,
              loading: frame.getSnapshot().loading };`,
  );
}

function waitForDocument(driver, accept, what) {
  return driver.waitUntil(() => documentState(driver), accept, { timeoutMs: 30000, what });
}

async function open(driver, file, frames) {
  await run(
    driver,
    "await frame.document.openFile({ name: args[0].split('/').pop(), path: args[0], kind: 'file', children: [] });",
    file,
  );
  return waitForDocument(
    driver,
    (state) => state.path === file && !state.loading && state.length === frames,
    `${path.basename(file)} to open`,
  );
}

// A selection as a drag on a panel leaves it: seconds, on one channel or (null) every channel.
function select(driver, start, end, channel = null) {
  return run(
    driver,
    `frame.cursors.dispatchSelection({ type: "set-range", selection: { start: args[0], end: args[1], channel: args[2] } });`,
    start,
    end,
    channel,
  );
}

async function chooseMenu(driver, menu, item) {
  await click(driver, menuTitle(menu));
  await click(driver, menuItem(menu, item));
}

async function saveAs(driver, portal, file) {
  portal.answer({ uris: [fileUri(file)] });
  await chooseMenu(driver, "File", "Save as...");
  await waitForDocument(driver, (state) => state.path === file && !state.dirty, "the save");
}

async function findElement(driver, xpath) {
  const element = await driver.request("POST", "/element", { using: "xpath", value: xpath });
  return element[WEB_ELEMENT];
}

// The Filters dialog filled in as a user does: a choice in each list, the cutoff typed.
async function applyFilter(driver, { kind, family, order, cutoff }) {
  await chooseMenu(driver, "Edit", "Filters");
  const title = "Filters";
  const choose = (label, option) =>
    click(driver, `${dialogField(title, label, "select")}/option[normalize-space()='${option}']`);
  await choose(
    "Band to remove",
    kind === "lowpass" ? "Frequencies above · Lowpass" : "Frequencies below · Highpass",
  );
  await choose("Filter type", family === "butterworth" ? "Butterworth" : "Elliptic");
  await choose("Order", String(order));
  const input = await findElement(driver, dialogField(title, "Cutoff frequency (Hz)", "input"));
  await driver.request("POST", `/element/${input}/clear`, {});
  await driver.request("POST", `/element/${input}/value`, { text: String(cutoff) });
  await click(driver, `${dialog(title)}//button[normalize-space()='Apply']`);
}

describe("editing, saved through the save dialog", () => {
  let portal;
  let app;
  let driver;
  before(async () => {
    portal = await FakePortal.start(folder);
    app = await launch();
    driver = app.session;
  });
  after(async () => {
    await app?.quit();
    await portal?.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  for (const filter of [
    { family: "butterworth", kind: "lowpass", order: 4, cutoff: 10000 },
    { family: "elliptic", kind: "highpass", order: 6, cutoff: 8000 },
  ]) {
    test(`the ${filter.family} ${filter.kind} filter on the whole sequence saves SciPy's samples`, async () => {
      const file = noiseRecording(path.join(folder, `${filter.family}.wav`), {
        rate: 96000,
        seconds: 1,
        channels: 2,
      });
      await open(driver, file, 96000);
      await pressWithCtrl(driver, "a");
      await driver.waitUntil(
        () => run(driver, "return frame.cursors.getSnapshot().temporalSelection;"),
        (selection) => selection?.start === 0 && selection?.end === 1,
        { what: "the whole sequence selected" },
      );
      await applyFilter(driver, filter);
      await waitForDocument(driver, (state) => state.history === 1 && state.dirty, "the filter");
      const saved = path.join(folder, `${filter.family} filtered.wav`);
      await saveAs(driver, portal, saved);
      const { family, kind, order, cutoff } = filter;
      const result = reference("filter", file, saved, family, kind, order, cutoff, 0, 96000);
      assert.equal(result.sameShape, true);
      assert.ok(result.worstSteps <= 1, `${result.worstSteps} steps from SciPy`);
    });
  }

  test("a filter on 2 s of a 10 s 384 kHz file leaves every other sample as it was", async () => {
    const file = noiseRecording(path.join(folder, "long.wav"), { rate: 384000, seconds: 10 });
    await open(driver, file, 3_840_000);
    await select(driver, 2, 4);
    await applyFilter(driver, {
      family: "butterworth",
      kind: "lowpass",
      order: 4,
      cutoff: 10000,
    });
    await waitForDocument(driver, (state) => state.history === 1, "the filter");
    const saved = path.join(folder, "long filtered.wav");
    await saveAs(driver, portal, saved);
    const result = reference(
      "filter",
      file,
      saved,
      "butterworth",
      "lowpass",
      4,
      10000,
      768_000,
      1_536_000,
    );
    assert.deepEqual(
      { sameShape: result.sameShape, outside: result.outsideUnchanged },
      {
        sameShape: true,
        outside: true,
      },
    );
    assert.ok(result.worstSteps <= 1, `${result.worstSteps} steps from SciPy`);
  });

  test("cut, paste at the end, delete and its undo save exactly the rearranged samples", async () => {
    const file = noiseRecording(path.join(folder, "rearranged.wav"), { rate: 48000, seconds: 1 });
    await open(driver, file, 48000);
    await select(driver, 0.25, 0.5);
    await pressWithCtrl(driver, "x");
    await waitForDocument(driver, (state) => state.length === 36000, "the cut");
    // Edits clear the selection and the marker, so the clip goes to the end.
    await pressWithCtrl(driver, "v");
    await waitForDocument(
      driver,
      (state) => state.length === 48000 && state.history === 2,
      "the paste",
    );
    await select(driver, 0, 0.1);
    await pressKeys(driver, "\uE017"); // Delete
    await waitForDocument(driver, (state) => state.length === 43200, "the delete");
    await pressWithCtrl(driver, "z");
    await waitForDocument(
      driver,
      (state) => state.length === 48000 && state.history === 2,
      "the undo",
    );
    const saved = path.join(folder, "rearranged saved.wav");
    await saveAs(driver, portal, saved);
    assert.deepEqual(reference("segments", file, saved, "0:12000", "24000:48000", "12000:24000"), {
      equal: true,
      frames: [48000, 48000],
      channels: [1, 1],
      firstDifference: null,
    });
  });

  test("every sample encoding: stretches the core copies hold the recording's bytes, as the page's encoder writes them", async () => {
    for (const encoding of [
      { audioFormat: 1, bits: 8 },
      { audioFormat: 1, bits: 16 },
      { audioFormat: 1, bits: 24 },
      { audioFormat: 1, bits: 32 },
      { audioFormat: 3, bits: 32 },
      { audioFormat: 3, bits: 64 },
    ]) {
      for (const channels of [1, 2]) {
        const name = `encoding ${encoding.audioFormat}-${encoding.bits}-${channels}`;
        const { file, frames, data } = encodedRecording(path.join(folder, `${name}.wav`), {
          ...encoding,
          channels,
        });
        await open(driver, file, frames);
        // The whole recording copied and pasted in front of itself: the pasted half is encoded
        // by the page from the samples it read, the other half is copied by the core.
        await select(driver, 0, frames / 48000);
        await pressWithCtrl(driver, "c");
        await waitForDocument(driver, (state) => state.clipboard === frames, `${name}: copy`);
        await select(driver, 0, frames / 48000);
        await pressWithCtrl(driver, "v");
        await waitForDocument(driver, (state) => state.length === 2 * frames, `${name}: paste`);
        const saved = path.join(folder, `${name} saved.wav`);
        await saveAs(driver, portal, saved);
        const bytes = readFileSync(saved);
        assert.equal(bytes.readUInt32LE(40), 2 * data.length, name);
        const pasted = bytes.subarray(44, 44 + data.length);
        const copied = bytes.subarray(44 + data.length, 44 + 2 * data.length);
        assert.ok(copied.equals(data), `${name}: the copied half is the recording's bytes`);
        // The page holds 32-bit floats, which carry every 8, 16 and 24-bit code and every
        // 32-bit float exactly: there both paths write the same bytes. 32-bit integers and
        // 64-bit floats lose bits on that way, which the core's copy keeps.
        const exact = encoding.bits <= 24 || (encoding.audioFormat === 3 && encoding.bits === 32);
        if (exact) assert.ok(pasted.equals(copied), `${name}: both paths write the same bytes`);
      }
    }
  });

  test("the left channel copied into a new blank file is a mono file of exactly that channel", async () => {
    const file = noiseRecording(path.join(folder, "stereo.wav"), {
      rate: 48000,
      seconds: 0.5,
      channels: 2,
    });
    await open(driver, file, 24000);
    await select(driver, 0, 0.5, 0);
    await pressWithCtrl(driver, "c");
    await waitForDocument(driver, (state) => state.clipboard === 24000, "the copy");
    await pressWithCtrl(driver, "n");
    const blank = await waitForDocument(
      driver,
      (state) => state.name === "Veloran_file.wav" && state.length === 0,
      "the blank file",
    );
    // The blank file starts a document: nothing to undo.
    assert.deepEqual({ history: blank.history, dirty: blank.dirty }, { history: 0, dirty: true });
    await pressWithCtrl(driver, "v");
    await waitForDocument(driver, (state) => state.length === 24000, "the paste");
    const saved = path.join(folder, "left only.wav");
    await saveAs(driver, portal, saved);
    assert.deepEqual(reference("segments", file, saved, 0, "0:24000"), {
      equal: true,
      frames: [24000, 24000],
      channels: [1, 1],
      firstDifference: null,
    });
  });
});
