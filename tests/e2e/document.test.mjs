// The audio document end to end in the real executable: a file chosen in the open dialog (the
// fake portal answers it) held whole after a chunked background load, a recording too large to
// hold followed by the progressive window, dropped files, the file properties window, a blank
// file saved under the name chosen in the save dialog, and the unsaved-changes prompt. Samples
// in memory are compared with what the shared WAV fixture module (Python's wave module and
// NumPy) reads from the same files.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, statSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, test } from "node:test";
import { inPage, launch } from "./app.mjs";
import { framesSummary, noiseRecording, waveFacts } from "./wav-fixtures.mjs";
import { FakePortal, fileUri } from "./fake-portal.mjs";
import { click, pressWithCtrl } from "./webdriver.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-document-"));
const MAX_FRAMES_PER_READ = 2_000_000;

// A window holding one drag source that offers the URIs given after its position; it prints
// "ready" once shown and "ended" when the drag is over.
const DRAG_SOURCE_PY = `import sys
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk
x, y, uris = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
window = Gtk.Window(type=Gtk.WindowType.POPUP)
window.move(x, y)
window.set_default_size(80, 80)
box = Gtk.EventBox()
box.add(Gtk.Label(label="WAV"))
window.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()
box.connect("drag-data-get", lambda _w, _c, selection, _i, _t: selection.set_uris(uris))
def on_end(*_args):
    print("ended", flush=True)
    GLib.timeout_add(200, Gtk.main_quit)
box.connect("drag-end", on_end)
window.connect("map-event", lambda *_args: print("ready", flush=True))
window.show_all()
Gtk.main()`;

function noise(name, options) {
  return noiseRecording(path.join(folder, name), options);
}

// The same summary of the samples the document holds in memory, scaled back to 16-bit integers.
async function memoryFrames(driver, start, count) {
  const answer = await inPage(
    driver,
    `const doc = window.__veloranAutomation.frame.document.store.getSnapshot();
     const [start, count] = args;
     const held = doc.channels[0] ? doc.channels[0].length : 0;
     const offset = start - doc.audioWindowStartSample;
     if (offset < 0 || offset + count > held) {
       throw new Error('frames ' + start + '+' + count + ' are not in memory (window at ' + doc.audioWindowStartSample + ', ' + held + ' frames)');
     }
     return doc.channels.map((channel) => {
       const values = channel.subarray(offset, offset + count);
       let sum = 0;
       let weighted = 0;
       for (let i = 0; i < values.length; i += 1) {
         const v = values[i] * 32768;
         sum += v;
         weighted += v * ((i % 1009) + 1);
       }
       const integers = (part) => Array.from(part, (v) => v * 32768);
       return { sum, weighted, head: integers(values.subarray(0, 8)), tail: integers(values.subarray(Math.max(0, count - 8))) };
     });`,
    start,
    count,
  );
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

function documentState(driver) {
  return driver.execute(
    `const frame = window.__veloranAutomation.frame;
     const doc = frame.document.store.getSnapshot();
     const state = frame.getSnapshot();
     return { name: doc.activeFile ? doc.activeFile.name : null, path: doc.activeFile ? doc.activeFile.path : null,
              dirty: doc.isDirty, windowStart: doc.audioWindowStartSample, lengths: doc.channels.map((c) => c.length),
              sampleRate: doc.sampleRate, sampleCount: doc.wavMetadata ? doc.wavMetadata.sampleCount ?? null : null,
              audioVersion: doc.audioVersion, loading: state.loading, errorText: state.errorText,
              view: { start: state.viewport.start, duration: state.viewport.duration },
              prompt: state.unsaved.showUnsavedPrompt };`,
  );
}

function waitForDocument(driver, predicate, what) {
  return driver.waitUntil(() => documentState(driver), predicate, { timeoutMs: 30000, what });
}

async function inFrame(driver, body, ...args) {
  const answer = await inPage(
    driver,
    `const frame = window.__veloranAutomation.frame; ${body}`,
    ...args,
  );
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

function openInMain(driver, file) {
  return inFrame(
    driver,
    "await frame.document.openFile({ name: args[0].split('/').pop(), path: args[0], kind: 'file', children: [] });",
    file,
  );
}

async function whenOpen(driver, file, frames) {
  return waitForDocument(
    driver,
    (state) => state.path === file && !state.loading && state.lengths[0] === frames,
    `${path.basename(file)} to be held whole`,
  );
}

function stripFile(driver) {
  return driver.execute(
    `const node = document.querySelector('.metadata-file');
     return node ? { text: node.textContent, title: node.getAttribute('title') } : null;`,
  );
}

describe("the audio document", () => {
  let portal;
  let app;
  let driver;
  // The portal methods called after the first `count` calls.
  const dialogsSince = (count) =>
    portal
      .calls()
      .slice(count)
      .map((call) => call.method);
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

  // 3,840,000 frames fit in memory but not in one read: the first read of 2,000,000 frames gives
  // the first picture, then the rest of the file is read.
  test("opens a file chosen in the open dialog and holds all of it", async () => {
    const file = noise("ten seconds.wav", { rate: 384000, seconds: 10 });
    const facts = waveFacts(file);
    assert.equal(facts.frames, 3_840_000);
    // Every range read the document asks of the core, as [start, count], whichever way the
    // command travels.
    await driver.execute(
      `window.__rangeReads = [];
       const commands = window.__veloranAutomation.frame.document.commands;
       const original = (window.__originalRead = commands.readWavSampleRange);
       commands.readWavSampleRange = function (path, start, count) {
         window.__rangeReads.push([start, count]);
         return original.apply(this, arguments);
       };`,
    );
    portal.answer({ uris: [fileUri(file)] });
    const callsBefore = portal.calls().length;
    await click(
      driver,
      "//section[contains(@class,'welcome-card')]//button[normalize-space()='Open file']",
    );

    const state = await whenOpen(driver, file, facts.frames);
    assert.deepEqual(dialogsSince(callsBefore), ["OpenFile"]);
    assert.deepEqual(
      {
        name: state.name,
        windowStart: state.windowStart,
        lengths: state.lengths,
        sampleRate: state.sampleRate,
        sampleCount: state.sampleCount,
      },
      {
        name: "ten seconds.wav",
        windowStart: 0,
        lengths: [facts.frames],
        sampleRate: facts.rate,
        sampleCount: facts.frames,
      },
    );
    const reads = await driver.execute(
      `window.__veloranAutomation.frame.document.commands.readWavSampleRange = window.__originalRead;
       return window.__rangeReads;`,
    );
    const oversized = reads.filter(([, count]) => count > MAX_FRAMES_PER_READ);
    assert.deepEqual(oversized, [], `reads above ${MAX_FRAMES_PER_READ} frames`);
    const first = reads.findIndex(([start, count]) => start === 0 && count === MAX_FRAMES_PER_READ);
    const second = reads.findIndex(
      ([start, count]) =>
        start === MAX_FRAMES_PER_READ && count === facts.frames - MAX_FRAMES_PER_READ,
    );
    assert.ok(
      first >= 0 && second > first,
      `the two chunks in order among ${JSON.stringify(reads)}`,
    );

    // Both sides of the seam between the chunks, then the whole recording.
    assert.deepEqual(
      await memoryFrames(driver, MAX_FRAMES_PER_READ - 8, 16),
      framesSummary(file, MAX_FRAMES_PER_READ - 8, 16),
    );
    assert.deepEqual(
      await memoryFrames(driver, 0, facts.frames),
      framesSummary(file, 0, facts.frames),
    );
  });

  // 115,200,000 stereo frames (460 MB) are far above what is held whole: the first read is a
  // preview, and moving the view far past it brings a window of the file around the new view.
  test("follows the view through a recording too large to hold", async (t) => {
    const started = performance.now();
    // Removed with the folder after the last test: the document still reads it until then.
    const file = noise("five minutes.wav", { rate: 384000, seconds: 300, channels: 2 });
    t.diagnostic(
      `generating ${statSync(file).size} bytes took ${((performance.now() - started) / 1000).toFixed(1)} s`,
    );
    const facts = waveFacts(file);
    assert.equal(facts.frames, 115_200_000);

    await openInMain(driver, file);
    const preview = await waitForDocument(
      driver,
      (state) => state.path === file && !state.loading,
      "the preview",
    );
    const held = preview.lengths[0];
    assert.equal(preview.sampleCount, facts.frames);
    assert.equal(preview.windowStart, 0);
    assert.equal(preview.lengths.length, 2);
    assert.ok(
      held > 0 && held <= MAX_FRAMES_PER_READ && held <= 30 * facts.rate,
      `a preview of ${held} frames`,
    );
    assert.deepEqual(await memoryFrames(driver, 0, held), framesSummary(file, 0, held));

    const viewStart = 200.25;
    await inFrame(
      driver,
      "frame.dispatchViewport({ type: 'set-start', start: args[0] });",
      viewStart,
    );
    const moved = await waitForDocument(
      driver,
      (state) => {
        const first = Math.floor(state.view.start * facts.rate);
        const last = Math.ceil((state.view.start + state.view.duration) * facts.rate);
        return (
          state.view.start === viewStart &&
          state.windowStart <= first &&
          state.windowStart + state.lengths[0] >= last
        );
      },
      "the window to cover the moved view",
    );
    assert.ok(moved.view.duration > 0);
    assert.ok(
      moved.lengths[0] <= MAX_FRAMES_PER_READ && moved.lengths[0] < facts.frames,
      "still a window",
    );
    const count = moved.lengths[0];
    assert.deepEqual(
      await memoryFrames(driver, moved.windowStart, count),
      framesSummary(file, moved.windowStart, count),
    );
  });

  describe("dropped files", () => {
    const drop = (paths) =>
      inPage(
        driver,
        "window.__veloran.deliver('veloran://drag-drop', { type: 'drop', paths: args[0], position: { x: 400, y: 300 } });",
        paths,
      );

    // The host reports a drop to the page as this event; here it is delivered the way the host
    // delivers it, which leaves out the native drag itself (see the test below).
    test("opens the first WAV among the dropped paths", async () => {
      const first = noise("first.wav", { rate: 96000, seconds: 1 });
      const second = noise("second.wav", { rate: 48000, seconds: 1 });
      const notes = path.join(folder, "notes.txt");
      writeFileSync(notes, "not a recording\n");
      await drop([notes, first, second]);
      const state = await whenOpen(driver, first, waveFacts(first).frames);
      assert.equal(state.name, "first.wav");
      assert.deepEqual(await memoryFrames(driver, 0, 96000), framesSummary(first, 0, 96000));
    });

    test("shows the drop error for paths without a WAV and keeps the document", async () => {
      const before = await documentState(driver);
      assert.notEqual(before.path, null);
      const directory = path.join(folder, "a folder.wav.d");
      mkdirSync(directory, { recursive: true });
      await drop([directory, path.join(folder, "notes.txt"), path.join(folder, "song.mp3")]);
      const state = await waitForDocument(driver, (s) => s.errorText !== "", "the error line");
      assert.equal(state.errorText, "Drop a WAV file to open it in the application.");
      const line = await driver.execute(
        "return document.querySelector('.status-line.error')?.textContent ?? null;",
      );
      assert.equal(line, "Drop a WAV file to open it in the application.");
      assert.deepEqual(
        { path: state.path, audioVersion: state.audioVersion, lengths: state.lengths },
        { path: before.path, audioVersion: before.audioVersion, lengths: before.lengths },
      );
    });

    // A native drag from another X client (a small GTK drag source driven by xdotool). The web
    // view asks the source for its data while the pointer moves and not again at the drop, so
    // the host must report the files it saw during the drag.
    const xdotool = (() => {
      try {
        execFileSync("xdotool", ["version"], { stdio: "ignore" });
        return true;
      } catch {
        return false;
      }
    })();
    test(
      "opens a WAV dragged from another application",
      { skip: xdotool ? false : "xdotool is not installed" },
      async () => {
        const dragged = noise("dragged.wav", { rate: 250000, seconds: 1 });
        const rect = await driver.rect();
        const source = { x: rect.x + rect.width - 60, y: rect.y + rect.height - 60 };
        const target = {
          x: Math.round(rect.x + rect.width / 2),
          y: Math.round(rect.y + rect.height / 2),
        };
        const child = spawn(
          "/usr/bin/python3",
          ["-c", DRAG_SOURCE_PY, String(source.x - 40), String(source.y - 40), fileUri(dragged)],
          {
            stdio: ["ignore", "pipe", "inherit"],
          },
        );
        let output = "";
        child.stdout.on("data", (chunk) => (output += chunk));
        try {
          await driver.execute(
            `window.__drops = [];
             window.__veloran.listen('veloran://drag-drop', (event) => { if (event.payload.type === 'drop') window.__drops.push(event.payload.paths); });`,
          );
          await driver.waitFor(() => output.includes("ready"), { what: "the drag source" });
          const moves = [];
          for (let step = 1; step <= 10; step += 1) {
            const x = Math.round(source.x + ((target.x - source.x) * step) / 10);
            const y = Math.round(source.y + ((target.y - source.y) * step) / 10);
            moves.push("mousemove", String(x), String(y), "sleep", "0.05");
          }
          execFileSync("xdotool", [
            "mousemove",
            String(source.x),
            String(source.y),
            "mousedown",
            "1",
            ...moves,
            "sleep",
            "0.2",
            "mouseup",
            "1",
          ]);
          await driver.waitFor(() => output.includes("ended"), { what: "the drag to end" });
          const drops = await driver
            .waitFor(
              () => driver.execute("return window.__drops.length > 0 ? window.__drops : null;"),
              {
                timeoutMs: 3000,
                what: "the host to report the drop",
              },
            )
            .catch(() => []);
          assert.deepEqual(drops, [[dragged]]);
          await whenOpen(driver, dragged, 250000);
        } finally {
          child.kill();
        }
      },
    );
  });

  test("shows a file's properties", async () => {
    // 24-bit stereo at 44.1 kHz: opened as time-expanded ×10, so the document's own rate differs
    // from the interpreted one; and a modification time unlike the creation time.
    const file = noise("properties.wav", { rate: 44100, seconds: 3, channels: 2, bits: 24 });
    utimesSync(file, 1_600_000_000, 1_600_000_000);
    const facts = waveFacts(file);
    const stat = statSync(file);
    const birth = Number(execFileSync("stat", ["-c", "%W", file], { encoding: "utf8" }).trim());
    await openInMain(driver, file);
    await whenOpen(driver, file, facts.frames);
    await inFrame(driver, "await frame.document.openFileProperties();");
    const shown = await driver.waitFor(
      () =>
        driver.execute(
          `const dialog = document.querySelector('.file-properties');
           if (!dialog) return null;
           return { caption: dialog.querySelector('.dialog-caption').textContent,
                    title: dialog.querySelector('h2').textContent,
                    sections: Array.from(dialog.querySelectorAll('.properties-section'), (section) => [
                      section.querySelector('h3').textContent,
                      Array.from(section.querySelectorAll('.properties-row'), (row) => [row.querySelector('dt').textContent, row.querySelector('dd').textContent])]),
                    warning: dialog.querySelector('.metadata-warning-text') !== null };`,
        ),
      { what: "the file properties window" },
    );
    const spaced = (text) => text.replace(/\s/g, " ");
    const when = (seconds) => spaced(new Date(seconds * 1000).toLocaleString("en-US"));
    const grouped = (value) => value.toLocaleString("en-US").replace(/,/g, " ");
    assert.ok(stat.size > 1024 && stat.size < 1024 * 1024, "a size shown in KB");
    shown.sections = shown.sections.map(([title, rows]) => [
      title,
      rows.map(([label, value]) => [label, spaced(value)]),
    ]);
    assert.deepEqual(shown, {
      caption: "Audio sequence",
      title: "File properties",
      sections: [
        [
          "File",
          [
            ["Name", "properties.wav"],
            ["Item type", "WAV audio file"],
            ["File location", folder],
            ["Created", birth > 0 ? when(birth) : "Unavailable"],
            ["Modified", when(Math.floor(stat.mtimeMs / 1000))],
            ["Size", `${(stat.size / 1024).toFixed(1)} KB`],
          ],
        ],
        [
          "Audio",
          [
            ["Bit rate", `${grouped((facts.rate * facts.channels * facts.bits) / 1000)} kbit/s`],
            ["Channels", String(facts.channels)],
            ["Sample rate", `${grouped(facts.rate)} Hz`],
            ["Sample size", `${facts.bits} bits`],
          ],
        ],
      ],
      warning: false,
    });
    await click(
      driver,
      "//section[contains(@class,'file-properties')]//div[contains(@class,'dialog-actions')]/button[normalize-space()='Close']",
    );
    await driver.waitFor(
      async () =>
        await driver.execute("return document.querySelector('.file-properties') === null;"),
      {
        what: "the file properties window to close",
      },
    );
  });

  test("makes a blank file with Ctrl+N and saves it with Ctrl+S under the name chosen in the dialog", async () => {
    // A blank file takes the rate of the file opened last.
    const previous = noise("previous.wav", { rate: 96000, seconds: 1 });
    await openInMain(driver, previous);
    await whenOpen(driver, previous, 96000);
    // The keys a user has: Ctrl+N for a new file, Ctrl+S to save it.
    await pressWithCtrl(driver, "n");
    const blank = await waitForDocument(
      driver,
      (state) => state.name === "Veloran_file.wav",
      "the blank file",
    );
    assert.deepEqual(
      {
        path: blank.path,
        dirty: blank.dirty,
        lengths: blank.lengths,
        sampleRate: blank.sampleRate,
      },
      { path: "", dirty: true, lengths: [0], sampleRate: 96000 },
    );
    assert.deepEqual(await stripFile(driver), {
      text: "Veloran_file.wav *",
      title: "Veloran_file.wav *",
    });

    const saveFolder = path.join(folder, "saved");
    mkdirSync(saveFolder);
    const chosen = path.join(saveFolder, "Night take.wav");
    portal.answer({ uris: [fileUri(chosen)] });
    const callsBefore = portal.calls().length;
    await pressWithCtrl(driver, "s");
    const saved = await waitForDocument(driver, (state) => state.path === chosen, "the saved name");
    const calls = portal.calls().slice(callsBefore);
    assert.deepEqual(
      calls.map((call) => [call.method, call.options.current_name]),
      [["SaveFile", "Veloran_file.wav"]],
    );

    assert.deepEqual(waveFacts(chosen), { rate: 96000, bits: 16, frames: 0, channels: 1 });
    assert.deepEqual(
      { name: saved.name, dirty: saved.dirty },
      { name: "Night take.wav", dirty: false },
    );
    assert.deepEqual(await stripFile(driver), { text: "Night take.wav", title: "Night take.wav" });
  });

  test("asks before replacing a document with unsaved changes", async () => {
    await inFrame(driver, "frame.requestUnsavedAction(() => frame.document.createBlankFile());");
    await waitForDocument(
      driver,
      (state) => state.path === "" && state.dirty,
      "an unsaved blank file",
    );
    const next = noise("next.wav", { rate: 192000, seconds: 1 });
    const prompt = () =>
      driver.execute(
        `const dialog = document.querySelector('.unsaved-prompt');
         return dialog && { title: dialog.querySelector('h2').textContent, text: dialog.querySelector('p').textContent,
                            buttons: Array.from(dialog.querySelectorAll('button'), (b) => b.textContent) };`,
      );
    const callsBefore = portal.calls().length;
    portal.answer({ uris: [fileUri(next)] });

    await inFrame(driver, "frame.openFileDialog();");
    assert.deepEqual(await driver.waitFor(prompt, { what: "the unsaved-changes prompt" }), {
      title: "Unsaved changes",
      text: "The file contains edits that have not been saved yet. Do you want to save before leaving?",
      buttons: ["Cancel", "No", "Yes"],
    });
    await click(
      driver,
      "//section[contains(@class,'unsaved-prompt')]//button[normalize-space()='Cancel']",
    );
    await driver.waitFor(async () => (await prompt()) === null, { what: "the prompt to close" });
    await sleep(300);
    const kept = await documentState(driver);
    assert.deepEqual({ path: kept.path, dirty: kept.dirty }, { path: "", dirty: true });
    assert.equal(portal.calls().length, callsBefore, "no dialog after Cancel");

    await inFrame(driver, "frame.openFileDialog();");
    await driver.waitFor(prompt, { what: "the unsaved-changes prompt again" });
    await click(
      driver,
      "//section[contains(@class,'unsaved-prompt')]//button[normalize-space()='No']",
    );
    const opened = await whenOpen(driver, next, 192000);
    assert.deepEqual(
      { name: opened.name, dirty: opened.dirty, prompt: opened.prompt },
      { name: "next.wav", dirty: false, prompt: false },
    );
    assert.deepEqual(dialogsSince(callsBefore), ["OpenFile"]);
  });
});
