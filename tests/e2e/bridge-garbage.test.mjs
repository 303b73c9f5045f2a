// Garbage and hostile input thrown at both bridge channels from the page: wrong types, unknown
// operations, truncated and 100 MB bodies, calls from a sandboxed frame, and the files and
// addresses of the probe (links, FIFOs, devices, option-like addresses, huge names). After each
// group the application must still answer.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { inPage, launch } from "./app.mjs";

const REFUSED_WINDOW_CALLER = "This page may not use the application's window operations.";
const REFUSED_COMMAND_CALLER = "This page may not call the application's commands.";

async function assertStillAnswering(session) {
  assert.deepEqual(await inPage(session, "return await veloran.shell('listWindows');"), {
    value: ["main"],
  });
  assert.deepEqual(await inPage(session, "return await veloran.invoke('no_such_command', {});"), {
    error: "command no_such_command not found",
  });
}

// Posts a raw body to a command and answers the status and text of the reply.
function postRaw(session, command, query, bodyExpression) {
  return inPage(
    session,
    `const body = ${bodyExpression};
     const response = await fetch("/__veloran/invoke/" + args[0] + args[1], { method: "POST", body });
     return { status: response.status, text: await response.text(),
              nosniff: response.headers.get("X-Content-Type-Options") };`,
    command,
    query,
  );
}

describe("garbage on the bridge", () => {
  let app;
  let folder;
  before(async () => {
    app = await launch();
    folder = fs.mkdtempSync(path.join(os.tmpdir(), "veloran-garbage-"));
  });
  after(async () => {
    await app.quit();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  test("window operations with wrong types, unknown names and huge values answer errors", async () => {
    const { session } = app;
    const cases = [
      [
        ["createWindow", { label: "x", url: "index.html", title: 42 }],
        "invalid args `title` for operation `createWindow`: expected a string or null",
      ],
      [
        ["createWindow", { label: "x", url: "index.html", width: 1e308 }],
        "invalid args `width` for operation `createWindow`: expected an integer from 1 to 32767",
      ],
      [
        ["createWindow", { url: "index.html" }],
        "invalid args `label` for operation `createWindow`: missing field",
      ],
      [
        ["setTitle", { title: "t".repeat(5000) }],
        "invalid args `title` for operation `setTitle`: expected a string of at most 4096 bytes",
      ],
      [
        ["setAlwaysOnTop", { value: "yes" }],
        "invalid args `value` for operation `setAlwaysOnTop`: expected a boolean",
      ],
      [["emit", { name: 7 }], "invalid args `name` for operation `emit`: expected a string"],
      [["formatDisk", {}], "Unknown window operation formatDisk."],
      [
        ["listWindows", [1, 2]],
        "invalid args for operation `listWindows`: expected one JSON object",
      ],
    ];
    for (const [[operation, args], error] of cases) {
      assert.deepEqual(
        await inPage(session, "return await veloran.shell(args[0], args[1]);", operation, args),
        { error },
        operation,
      );
    }
    // A label of a million characters is quoted short.
    const huge = await inPage(
      session,
      "return await veloran.shell('windowInfo', { label: 'a'.repeat(1e6) });",
    );
    assert.ok(huge.error.startsWith("invalid args `label` for operation `windowInfo`"), huge.error);
    const unknown = await inPage(
      session,
      "return await veloran.shell('windowInfo', { label: 'a'.repeat(4000) });",
    );
    assert.ok(
      unknown.error.startsWith("No window is labelled aaa") && unknown.error.length < 300,
      unknown.error,
    );
    await assertStillAnswering(session);
  });

  test("messages posted straight to the window channel are refused without the bridge's token", async () => {
    const { session } = app;
    const answers = await inPage(
      session,
      `const channel = window.webkit.messageHandlers.veloranShell;
       const out = [];
       for (const message of [{ operation: "listWindows", args: {} }, "garbage", null, [1, 2], { operation: 5 }]) {
         out.push(await channel.postMessage(message));
       }
       return out;`,
    );
    assert.deepEqual(answers.value, [
      { error: REFUSED_WINDOW_CALLER },
      { error: "invalid window operation" },
      { error: "invalid window operation" },
      { error: "invalid window operation" },
      { error: REFUSED_WINDOW_CALLER },
    ]);
    await assertStillAnswering(session);
  });

  test("truncated, malformed and 100 MB command bodies answer errors with nosniff", async () => {
    const { session } = app;
    // A 100 MB body takes WebKit about half a minute to hand over under Xvfb on these machines.
    await session.request("POST", "/timeouts", { script: 120000 });
    const notObject = "invalid args for command `read_wav_metadata`: expected one JSON object";
    const cases = [
      ["", `'{"path":'`, notObject],
      ["", `new Uint8Array([0xff, 0xfe, 0])`, notObject],
      ["?raw=bytes", `new Uint8Array([1, 0])`, "The command body is truncated."],
      [
        "?raw=bytes",
        `new Uint8Array([255, 255, 255, 255, 123, 125])`,
        "The command body is truncated.",
      ],
      ["", `new Uint8Array(100 * 1024 * 1024).fill(32)`, notObject],
      ["", `'{"path": "' + "a".repeat(100 * 1024 * 1024) + '"}'`, null],
    ];
    for (const [query, body, error] of cases) {
      const answer = (await postRaw(session, "read_wav_metadata", query, body)).value;
      assert.equal(answer.status, 500, body);
      assert.equal(answer.nosniff, "nosniff", body);
      if (error !== null) assert.equal(answer.text, error, body);
      else assert.ok(answer.text.length < 1000, "a 100 MB path is not echoed");
    }
    assert.deepEqual(
      await inPage(session, "return await veloran.invoke('read_wav_metadata', { path: 5 });"),
      {
        error: "invalid args `path` for command `read_wav_metadata`: expected a string",
      },
    );
    const page = await inPage(
      session,
      `return (await fetch("/index.html")).headers.get("X-Content-Type-Options");`,
    );
    assert.equal(page.value, "nosniff");
    await assertStillAnswering(session);
  });

  test("a sandboxed frame reaches neither channel and writes nothing", async () => {
    const { session } = app;
    const target = path.join(folder, "from-frame.csv");
    const report = await inPage(
      session,
      `const frame = document.createElement("iframe");
       frame.setAttribute("sandbox", "allow-scripts");
       frame.srcdoc = "<script>" +
         "const out = {};" +
         "fetch('veloran://app/__veloran/invoke/save_csv_file', {method: 'POST', body: JSON.stringify({path: " + JSON.stringify(args[0]) + ", content: 'x', saveAs: false})})" +
         ".then(r => r.text()).then(t => { out.command = t; }, e => { out.command = 'failed: ' + e; })" +
         ".then(() => { const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veloranShell;" +
         " return h ? h.postMessage({operation: 'listWindows', args: {}}) : {error: 'no channel'}; })" +
         ".then(a => { out.shell = a; }, e => { out.shell = 'failed: ' + e; })" +
         ".then(() => parent.postMessage(out, '*'));" +
         "<\\/script>";
       // A frame the content policy blocks never reports; that is a refusal too.
       const reported = new Promise((resolve) => window.addEventListener("message", (e) => resolve(e.data), { once: true }));
       const blocked = new Promise((resolve) => setTimeout(() => resolve("blocked"), 3000));
       document.body.appendChild(frame);
       const outcome = await Promise.race([reported, blocked]);
       frame.remove();
       return outcome;`,
      target,
    );
    assert.ok(!fs.existsSync(target), "the frame wrote a file");
    if (report.value !== "blocked") {
      assert.notEqual(report.value.command, "null", "the command channel answered the frame");
      assert.ok(
        report.value.command === REFUSED_COMMAND_CALLER ||
          report.value.command.startsWith("failed"),
        report.value.command,
      );
      assert.ok(
        report.value.shell === "failed" ||
          JSON.stringify(report.value.shell).includes("may not") ||
          JSON.stringify(report.value.shell).includes("no channel") ||
          String(report.value.shell).startsWith("failed"),
        JSON.stringify(report.value.shell),
      );
    }
    await assertStillAnswering(session);
  });

  test("probe files and addresses: a link to another kind of file, a FIFO and a device named .wav, option-like addresses", async () => {
    const { session } = app;
    const profile = path.join(folder, ".profile");
    fs.writeFileSync(profile, "before");
    fs.symlinkSync(profile, path.join(folder, "calls.csv"));
    const save = await inPage(
      session,
      "return await veloran.invoke('save_csv_file', { path: args[0], content: 'x;y', saveAs: false });",
      path.join(folder, "calls.csv"),
    );
    assert.deepEqual(save, { error: "The file must use the .csv or .txt extension." });
    assert.equal(fs.readFileSync(profile, "utf8"), "before");

    const fifo = path.join(folder, "pipe.wav");
    execFileSync("mkfifo", [fifo]);
    fs.symlinkSync("/dev/zero", path.join(folder, "zero.wav"));
    for (const name of ["pipe.wav", "zero.wav"]) {
      for (const command of ["read_wav_metadata", "read_audio_file"]) {
        assert.deepEqual(
          await inPage(
            session,
            "return await veloran.invoke(args[0], { path: args[1] });",
            command,
            path.join(folder, name),
          ),
          {
            error: "The path does not name a regular file.",
          },
          `${command} ${name}`,
        );
      }
    }

    for (const url of ["http://x --help", "https://example.org/\nrm", "javascript:alert(1)"]) {
      assert.deepEqual(
        await inPage(
          session,
          "return await veloran.invoke('open_external_url', { url: args[0] });",
          url,
        ),
        {
          error: "URL externe non autorisee.",
        },
        url,
      );
    }
    await assertStillAnswering(session);
  });
});
