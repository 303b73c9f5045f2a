// The command line end to end: a recording given at launch opens in the main window; a later
// launch with a file, a folder or a path that is no recording hands it to the running instance
// (which opens it through the unsaved-changes guard) and ends at once; --version and --help
// print and end without a display. Paths travel as data: a name holding shell syntax opens as
// that name and runs nothing.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";
import { inPage, launch, veloranBinary } from "./app.mjs";
import { noiseRecording } from "./wav-fixtures.mjs";
import { click } from "./webdriver.mjs";

const run = promisify(execFile);
const folder = mkdtempSync(path.join(tmpdir(), "veloran-command-line-"));
const identity = `org.veloran.CommandLineTest.p${process.pid}`;

function recording(relative) {
  const file = path.join(folder, relative);
  mkdirSync(path.dirname(file), { recursive: true });
  return noiseRecording(file, { rate: 192000, seconds: 1 });
}

// A plain launch beside the running instance, as a file manager would start it.
function launchAgain(...args) {
  const env = { ...process.env, VELORAN_AUTOMATION: "0", VELORAN_APPLICATION_ID: identity };
  return run(veloranBinary(), args, { env, cwd: folder, timeout: 20000 });
}

// The file name in the metadata strip (the banner whose first line names the file, in full in
// its tooltip) and the error line's text.
function frameText(driver) {
  return driver.execute(
    `const file = Array.from(document.querySelectorAll('header > [title]')).find(
       (node) => node.textContent === node.title);
     const alert = document.querySelector('[role="alert"]');
     return { file: file ? file.textContent : null, error: alert ? alert.textContent.trim() : null };`,
  );
}

function waitForFile(driver, name) {
  return driver.waitUntil(
    () => frameText(driver),
    (state) => state.file === name,
    { timeoutMs: 30000, what: `the strip to show ${name}` },
  );
}

describe("the command line", () => {
  let app;
  let driver;
  const first = recording("first.wav");
  before(async () => {
    app = await launch({ args: [first], env: { VELORAN_APPLICATION_ID: identity } });
    driver = app.session;
  });
  after(() => app.quit());

  test("opens the recording given at launch", async () => {
    await waitForFile(driver, "first.wav");
  });

  test("a second launch hands its file to the running window and ends", async () => {
    const name = "night $(touch pwned) `touch pwned` 'b';.wav";
    recording(name);
    const { stdout, stderr } = await launchAgain(name);
    assert.equal(stdout + stderr, "");
    await waitForFile(driver, name);
    assert.equal(existsSync(path.join(folder, "pwned")), false);
  });

  test("a folder opens in the explorer and leaves the document alone", async () => {
    recording("survey/site-a/pass-1.wav");
    recording("survey/site-b/pass-2.wav");
    await launchAgain(path.join(folder, "survey"));
    const items = await driver.waitUntil(
      () =>
        driver.execute(
          `const tree = document.querySelector('[role="tree"]');
           return tree ? Array.from(tree.querySelectorAll('[role="treeitem"]'), (item) => item.getAttribute('aria-label')) : [];`,
        ),
      (labels) => labels.includes("site-a, 1") && labels.includes("site-b, 1"),
      { what: "the explorer to show the folder" },
    );
    assert.ok(items.length >= 2);
    assert.equal((await frameText(driver)).file, "night $(touch pwned) `touch pwned` 'b';.wav");
  });

  test("a path that is missing or no recording shows the error line", async () => {
    writeFileSync(path.join(folder, "notes.wav"), "not a recording");
    for (const given of [path.join(folder, "missing.wav"), "notes.wav"]) {
      await inPage(driver, "window.__veloranAutomation.frame.clearError();");
      await launchAgain(given);
      const state = await driver.waitUntil(
        () => frameText(driver),
        (seen) => seen.error !== null,
        { what: `the error line for ${given}` },
      );
      assert.equal(state.error, "Unable to open this WAV file.", given);
    }
  });

  test("a file handed over while edits are unsaved waits for the prompt", async () => {
    await inPage(
      driver,
      "const frame = window.__veloranAutomation.frame; frame.requestUnsavedAction(() => frame.document.createBlankFile());",
    );
    await driver.waitUntil(
      () =>
        driver.execute(
          "return window.__veloranAutomation.frame.document.store.getSnapshot().isDirty;",
        ),
      (dirty) => dirty === true,
      { what: "an unsaved blank file" },
    );
    recording("after-prompt.wav");
    await launchAgain("after-prompt.wav");
    await driver.waitUntil(
      () => driver.execute("return document.querySelector('[role=\"alertdialog\"]') !== null;"),
      (shown) => shown,
      { what: "the unsaved-changes prompt" },
    );
    assert.notEqual((await frameText(driver)).file, "after-prompt.wav");
    await click(driver, "//*[@role='alertdialog']//button[normalize-space()='No']");
    await waitForFile(driver, "after-prompt.wav");
  });
});

describe("options that print and end", () => {
  // No display and no session bus: neither option may open a window or reach a running one.
  const bare = { ...process.env, DISPLAY: "", WAYLAND_DISPLAY: "", DBUS_SESSION_BUS_ADDRESS: "" };

  test("--version prints the version", async () => {
    const { stdout } = await run(veloranBinary(), ["--version"], { env: bare, timeout: 10000 });
    assert.equal(stdout, "1.3.0\n");
  });

  test("--help prints the usage", async () => {
    const { stdout } = await run(veloranBinary(), ["--help"], { env: bare, timeout: 10000 });
    assert.match(stdout, /^Usage:\n {2}\S*veloran \[OPTION…\] \[FILE\.wav… \| FOLDER\]/);
    assert.match(stdout, /--version +Print the version and exit/);
  });

  test("an unknown option is refused", async () => {
    await assert.rejects(
      run(veloranBinary(), ["--no-such-option"], { env: bare, timeout: 10000 }),
      (error) => error.code === 1 && /no-such-option/.test(error.stderr),
    );
  });
});
