// The byte commands on the fast path (the web-process extension and shared memory) answer exactly
// what the same calls answer over the internal origin, in the same page: reads the same bytes,
// saves the same files, both the same error texts. Run with VELORAN_DISABLE_FAST_SAMPLES=1, every
// call takes the internal origin and the check that the fast path was used is skipped.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { inPage, launch } from "./app.mjs";
import { noiseRecording } from "./wav-fixtures.mjs";

const fastDisabled = process.env.VELORAN_DISABLE_FAST_SAMPLES === "1";

// Calls the command both ways and answers, for each, the bytes' length or the error text, and
// whether both byte answers are identical.
const bothWays = `
  const [command, callArgs] = args;
  const settle = (promise) =>
    promise.then((bytes) => ({ bytes: new Uint8Array(bytes) }), (error) => ({ error: error.message }));
  const viaOrigin = async () => {
    const response = await fetch('/__veloran/invoke/' + command, {
      method: 'POST', body: JSON.stringify(callArgs) });
    if (!response.ok) throw new Error(await response.text());
    return response.arrayBuffer();
  };
  const fast = await settle(veloran.invoke(command, callArgs));
  const origin = await settle(viaOrigin());
  const describe = (answer) => (answer.bytes ? { length: answer.bytes.length } : answer);
  const identical = !!fast.bytes && !!origin.bytes && fast.bytes.length === origin.bytes.length &&
    fast.bytes.every((byte, index) => byte === origin.bytes[index]);
  return { fast: describe(fast), origin: describe(origin), identical };`;

// Saves a text's UTF-8 bytes (`text` repeated `times`) as a table both ways, each to its own path,
// and answers each call's outcome: the path written or the error text.
const bothSaves = `
  const [fastPath, originPath, text, times, encoding] = args;
  const content = new TextEncoder().encode(text.repeat(times));
  const settle = (promise) => promise.then((written) => ({ written }), (error) => ({ error: error.message }));
  const viaOrigin = async () => {
    const json = new TextEncoder().encode(JSON.stringify({ path: originPath, content: null, saveAs: false, encoding }));
    const body = new Uint8Array(4 + json.length + content.length);
    new DataView(body.buffer).setUint32(0, json.length, true);
    body.set(json, 4);
    body.set(content, 4 + json.length);
    const response = await fetch('/__veloran/invoke/save_csv_file?raw=content', { method: 'POST', body });
    if (!response.ok) throw new Error(await response.text());
    return response.json();
  };
  const fast = await settle(veloran.invoke('save_csv_file', { path: fastPath, content, saveAs: false, encoding }));
  const origin = await settle(viaOrigin());
  return { fast, origin };`;

describe("byte commands on the fast path", () => {
  let app;
  let folder;

  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), "veloran-fast-"));
    noiseRecording(path.join(folder, "stereo.wav"), {
      rate: 8000,
      seconds: 1,
      channels: 2,
    });
    noiseRecording(path.join(folder, "mono24.wav"), {
      rate: 8000,
      seconds: 1,
      bits: 24,
    });
    // Six-byte frames are wider than their floats: read through a buffer of their own.
    noiseRecording(path.join(folder, "stereo24.wav"), {
      rate: 8000,
      seconds: 1,
      channels: 2,
      bits: 24,
    });
    fs.writeFileSync(path.join(folder, "notes.txt"), "not a recording");
    app = await launch();
  });

  after(async () => {
    await app?.quit();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  test("answer the same bytes and texts as the internal origin", async () => {
    const stereo = path.join(folder, "stereo.wav");
    const range = (file, startSample, sampleCount) => ({
      path: file,
      startSample,
      sampleCount,
    });
    const cases = [
      // [what, command, arguments, expected length of the bytes or the expected error text]
      ["a stereo range", "read_wav_sample_range_f32", range(stereo, 100, 500), 32 + 500 * 2 * 4],
      [
        "a 24-bit range",
        "read_wav_sample_range_f32",
        range(path.join(folder, "mono24.wav"), 0, 8000),
        32 + 8000 * 4,
      ],
      [
        "a 24-bit stereo range",
        "read_wav_sample_range_f32",
        range(path.join(folder, "stereo24.wav"), 10, 7000),
        32 + 7000 * 2 * 4,
      ],
      ["a start past the end", "read_wav_sample_range_f32", range(stereo, 9000, 10), 32],
      [
        "one frame over the limit",
        "read_wav_sample_range_f32",
        range(stereo, 0, 2_000_001),
        "Partial reads are limited to 2000000 samples per channel.",
      ],
      [
        "another extension",
        "read_wav_sample_range_f32",
        range(path.join(folder, "notes.txt"), 0, 1),
        "The file must use the .wav extension.",
      ],
      [
        "a missing file",
        "read_wav_sample_range_f32",
        range(path.join(folder, "gone.wav"), 0, 1),
        "No such file or directory (os error 2)",
      ],
      ["a negative start", "read_wav_sample_range_f32", range(stereo, -1, 1), null],
      ["a whole file", "read_audio_file", { path: stereo }, fs.statSync(stereo).size],
      [
        "a whole file of another kind",
        "read_audio_file",
        { path: path.join(folder, "notes.txt") },
        "Only WAV files can be opened.",
      ],
    ];
    for (const [what, command, callArgs, expected] of cases) {
      const answer = await inPage(app.session, bothWays, command, callArgs);
      assert.equal(answer.error, undefined, `${what}: ${answer.error}`);
      const { fast, origin, identical } = answer.value;
      if (typeof expected === "number") {
        assert.deepEqual(fast, { length: expected }, what);
        assert.ok(identical, `${what}: the bytes differ from the internal origin's`);
      } else {
        assert.ok(fast.error, `${what}: an error was expected, got ${JSON.stringify(fast)}`);
        assert.deepEqual(fast, origin, what);
        if (expected !== null) assert.equal(fast.error, expected, what);
      }
    }
  });

  test("save a table's bytes as the internal origin does", async () => {
    const latin = "file;species\r\nBAT_001.wav;Sérotine commune « Étang »\r\n";
    const cases = [
      // [what, text, times, encoding, file name, expected file bytes or error text]
      ["UTF-8", latin + "Ω ✓ 🦇", 1, "utf-8", "a.csv", Buffer.from(latin + "Ω ✓ 🦇")],
      [
        "UTF-8 with a byte-order mark",
        latin,
        1,
        "utf-8-bom",
        "b.csv",
        Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(latin)]),
      ],
      ["Windows-1252", latin, 1, "windows-1252", "c.csv", Buffer.from(latin, "latin1")],
      // Several megabytes: more than one page of shared memory and of the request body.
      ["a large table", latin, 60_000, "utf-8", "d.csv", Buffer.from(latin.repeat(60_000))],
      ["no bytes at all", "", 1, "utf-8", "e.csv", Buffer.alloc(0)],
      [
        "a character Windows-1252 lacks",
        "Ω",
        1,
        "windows-1252",
        "f.csv",
        "The text holds a character that Windows-1252 cannot represent.",
      ],
      ["an unknown encoding", latin, 1, "latin-9", "g.csv", "Unsupported text encoding."],
      [
        "another extension",
        latin,
        1,
        "utf-8",
        "h.wav",
        "The file must use the .csv or .txt extension.",
      ],
      [
        "a missing folder",
        latin,
        1,
        "utf-8",
        path.join("gone", "i.csv"),
        "No such file or directory (os error 2)",
      ],
    ];
    for (const [what, text, times, encoding, name, expected] of cases) {
      const fastPath = path.join(folder, "fast", name);
      const originPath = path.join(folder, "origin", name);
      fs.mkdirSync(path.join(folder, "fast"), { recursive: true });
      fs.mkdirSync(path.join(folder, "origin"), { recursive: true });
      const answer = await inPage(
        app.session,
        bothSaves,
        fastPath,
        originPath,
        text,
        times,
        encoding,
      );
      assert.equal(answer.error, undefined, `${what}: ${answer.error}`);
      const { fast, origin } = answer.value;
      if (typeof expected === "string") {
        assert.deepEqual(fast, { error: expected }, what);
        assert.deepEqual(origin, fast, what);
        assert.ok(!fs.existsSync(fastPath), `${what}: a file was written`);
      } else {
        assert.deepEqual(fast, { written: fastPath }, what);
        assert.deepEqual(origin, { written: originPath }, what);
        assert.ok(fs.readFileSync(fastPath).equals(expected), `${what}: the fast path's file`);
        assert.ok(fs.readFileSync(originPath).equals(expected), `${what}: the origin's file`);
      }
    }
  });

  test("leave the internal origin for the other commands, through a bridge no page script holds", async (t) => {
    if (fastDisabled) {
      t.skip("the fast path is disabled");
      return;
    }
    const answer = await inPage(
      app.session,
      `const fetched = [];
       const original = window.fetch;
       window.fetch = function (url) {
         fetched.push(String(url));
         return original.apply(this, arguments);
       };
       try {
         await veloran.invoke('read_wav_sample_range_f32', { path: args[0], startSample: 0, sampleCount: 10 });
         await veloran.invoke('read_audio_file', { path: args[0] });
         await veloran.invoke('save_csv_file', { path: args[1], content: new Uint8Array([97, 59, 98]), saveAs: false });
         await veloran.invoke('read_wav_metadata', { path: args[0] });
       } finally {
         window.fetch = original;
       }
       return { fetched, exposed: typeof window.__veloranFastInvoke };`,
      path.join(folder, "stereo.wav"),
      path.join(folder, "saved.csv"),
    );
    assert.equal(fs.readFileSync(path.join(folder, "saved.csv"), "utf8"), "a;b");
    assert.deepEqual(answer.value, {
      fetched: ["/__veloran/invoke/read_wav_metadata"],
      exposed: "undefined",
    });
  });
});
