// Cut and paste on a 2 GiB recording and the save of the result. The edits only rearrange the
// timeline's segments, so their time, the audio they read and the memory they take should not
// depend on the file's length: a 10 s file edited the same way is the anchor. The save streams
// the timeline to the core in pieces, so its time is set against `cp` of the same file, run
// just before and just after it, and its peak memory against the memory before it.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, renameSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { FakePortal, fileUri } from "../../tests/e2e/fake-portal.mjs";
import {
  formatMemory,
  machineLine,
  outDir,
  residentMemory,
  run,
  startApp,
} from "../webview/page.mjs";

const [binary] = process.argv.slice(2);
const work = mkdtempSync(path.join(tmpdir(), "veloran-edit-large-"));

/**
 * 16-bit mono noise at 384 kHz written once under bench/out/recordings: a 10 s block of noise
 * repeated, every byte written (no holes), so that `cp` copies all of it.
 */
function noise(name, seconds) {
  const folder = path.join(outDir, "recordings");
  mkdirSync(folder, { recursive: true });
  const file = path.join(folder, name);
  if (!existsSync(file)) {
    const partial = path.join(folder, `partial-${name}`);
    execFileSync("/usr/bin/python3", [
      "-c",
      `
import struct, sys
import numpy as np
path, seconds = sys.argv[1], int(sys.argv[2])
rate = 384000
block = np.random.default_rng(7).integers(-16384, 16384, size=rate * min(seconds, 10)).astype("<i2").tobytes()
data_bytes = rate * seconds * 2
with open(path, "wb") as out:
    out.write(b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVEfmt ")
    out.write(struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
    out.write(b"data" + struct.pack("<I", data_bytes))
    left = data_bytes
    while left > 0:
        out.write(block[: min(left, len(block))])
        left -= len(block)
`,
      partial,
      String(seconds),
    ]);
    renameSync(partial, file);
  }
  return file;
}

// Counts the frames the page asks the core for, to show the edits read only the cut second.
const countReads = `
  if (window.__benchFetch === undefined) {
    window.__benchFetch = window.fetch;
    window.fetch = function (url, init) {
      if (String(url).includes('/__veloran/invoke/read_wav_sample_range_f32')) {
        window.__benchFrames += JSON.parse(new TextDecoder().decode(init.body)).sampleCount;
      }
      return window.__benchFetch.apply(this, arguments);
    };
  }
  window.__benchFrames = 0;`;

async function open(session, file) {
  await run(
    session,
    `const { frame } = window.__veloranAutomation;
     await frame.document.openFile({ name: args[0].split('/').pop(), path: args[0], kind: 'file', children: [] });
     while (frame.getSnapshot().loading) await new Promise((r) => setTimeout(r, 50));`,
    file,
  );
  // Let the first pictures and their reads settle before anything is measured.
  await new Promise((resolve) => setTimeout(resolve, 3000));
}

/** Cuts [from, from + 1 s) and pastes it at `at` seconds; times each and counts frames read. */
function cutAndPaste(session, from, at) {
  return run(
    session,
    `${countReads}
     const { frame, editing } = window.__veloranAutomation;
     const doc = () => frame.document.store.getSnapshot();
     const committed = (length) => new Promise((resolve) => {
       const check = () => (doc().timeline.length === length ? resolve() : setTimeout(check, 5));
       check();
     });
     const length = doc().timeline.length;
     const rate = doc().sampleRate;
     frame.cursors.dispatchSelection({ type: 'set-range', selection: { start: args[0], end: args[0] + 1, channel: null } });
     let started = performance.now();
     await editing.cutSelection();
     await committed(length - rate);
     const cutMs = performance.now() - started;
     const cutFrames = window.__benchFrames;
     window.__benchFrames = 0;
     frame.cursors.dispatchSelection({ type: 'set-marker', marker: args[1] });
     started = performance.now();
     await editing.pasteClipboard();
     await committed(length);
     return { cutMs, pasteMs: performance.now() - started, cutFrames, pasteFrames: window.__benchFrames,
              segments: doc().timeline.segments?.length ?? null };`,
    from,
    at,
  );
}

function copyTime(source, target) {
  const started = performance.now();
  execFileSync("cp", ["--sparse=never", source, target]);
  const ms = performance.now() - started;
  rmSync(target);
  return ms;
}

/**
 * Save as through the dialog, sampling the process tree's memory every 50 ms; answers the time
 * the page took and the time seen through the driver.
 */
async function saveAs(session, pid, portal, target) {
  portal.answer({ uris: [fileUri(target)] });
  let peak = residentMemory(pid);
  const sampler = setInterval(() => {
    const now = residentMemory(pid);
    if (now.totalKiB > peak.totalKiB) peak = now;
  }, 50);
  const started = performance.now();
  let outcome = null;
  try {
    // A script may run for 30 s at most, so the save is started and then awaited in turns, each
    // answering as soon as it ends. The page times it from the call to the answer, which leaves
    // out the driver's round trips.
    await run(
      session,
      `const { frame } = window.__veloranAutomation;
       const started = performance.now();
       window.__benchSave = frame.document.saveCurrentFile(true).then(
         (saved) => ({ saved, ms: performance.now() - started,
                       path: frame.document.store.getSnapshot().activeFile?.path }),
         (error) => ({ error: String(error) }));`,
    );
    do {
      outcome = await run(
        session,
        `return await Promise.race([window.__benchSave,
           new Promise((resolve) => setTimeout(() => resolve(null), 20000))]);`,
      );
    } while (outcome === null);
    if (!outcome.saved || outcome.path !== target) {
      throw new Error(`not saved: ${JSON.stringify(outcome)}`);
    }
  } finally {
    clearInterval(sampler);
  }
  return { ms: outcome.ms, driverMs: performance.now() - started, peak };
}

const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;

console.log(`Editing a large recording; ${machineLine()}`);
// 2796 s is 2 GiB; EDIT_SECONDS gives a shorter recording for a quicker run.
const largeSeconds = Number(process.env.EDIT_SECONDS ?? 2796);
const large = noise(`noise16-384k-${largeSeconds}s.wav`, largeSeconds);
const small = noise("noise16-384k-10s.wav", 10);
console.log(`file: ${large}, ${statSync(large).size} bytes`);
const portal = await FakePortal.start(work);
const app = await startApp(binary);
try {
  const { session, pid } = app;
  await open(session, small);
  const smallEdit = await cutAndPaste(session, 2, 8);
  await open(session, large);
  const before = residentMemory(pid);
  const largeEdit = await cutAndPaste(session, 100, Math.min(1100, largeSeconds - 2));
  const afterEdit = residentMemory(pid);
  const edited = (label, edit) =>
    `${label}: cut ${edit.cutMs.toFixed(1)} ms reading ${edit.cutFrames} frames, ` +
    `paste ${edit.pasteMs.toFixed(1)} ms reading ${edit.pasteFrames} frames`;
  console.log(edited("10 s file (anchor)", smallEdit));
  console.log(edited("large file", largeEdit));
  console.log(
    `ratio large / 10 s: cut ${(largeEdit.cutMs / smallEdit.cutMs).toFixed(2)}, ` +
      `paste ${(largeEdit.pasteMs / smallEdit.pasteMs).toFixed(2)}   (goal: about 1; no audio beyond the 2,000,000-frame window)`,
  );
  console.log(`resident memory, large file open: ${formatMemory(before)}`);
  console.log(`resident memory after cut and paste: ${formatMemory(afterEdit)}`);
  console.log(`growth from the edits: ${mib(afterEdit.totalKiB - before.totalKiB)}`);

  const target = path.join(work, "saved.wav");
  const copyBefore = copyTime(large, path.join(work, "copy.wav"));
  const save = await saveAs(session, pid, portal, target);
  const savedBytes = statSync(target).size;
  const copyAfter = copyTime(large, path.join(work, "copy.wav"));
  const copy = Math.min(copyBefore, copyAfter);
  console.log(
    `Save as of the edited large file: ${save.ms.toFixed(0)} ms in the page ` +
      `(${save.driverMs.toFixed(0)} ms through the driver) for ${savedBytes} bytes; ` +
      `cp --sparse=never of the same file: ${copyBefore.toFixed(0)} ms before, ${copyAfter.toFixed(0)} ms after`,
  );
  console.log(`ratio save / cp (the faster cp): ${(save.ms / copy).toFixed(2)}   (goal ≤ 3)`);
  console.log(`peak resident memory during the save: ${formatMemory(save.peak)}`);
  console.log(
    `peak growth over the memory after the edits: ${mib(save.peak.totalKiB - afterEdit.totalKiB)} for a ${mib(savedBytes / 1024)} file`,
  );
} finally {
  await app.quit();
  await portal.stop();
  rmSync(work, { recursive: true, force: true });
}
