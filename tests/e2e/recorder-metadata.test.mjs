// Recorder metadata end to end: recordings carrying a GUANO chunk open with the time-expansion
// factor the recorder wrote (whatever their rate suggests), the strip's tooltip says so, the
// properties window lists the fields and opens the map only when asked (through a stand-in
// "xdg-open" first on the PATH, which logs the address), and a cut saved over the file keeps
// the GUANO and LIST chunks byte for byte, as an independent chunk walk in Python reads them.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { inPage, launch, openInMainWindow } from "./app.mjs";
import { waveFacts } from "./wav-fixtures.mjs";
import { click } from "./webdriver.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-recorder-"));
const fakeBin = path.join(folder, "bin");
const openerLog = path.join(folder, "opened-urls.txt");

function chunk(id, body) {
  const header = Buffer.alloc(8);
  header.write(id, 0, "latin1");
  header.writeUInt32LE(body.length, 4);
  return Buffer.concat([header, body, Buffer.alloc(body.length % 2)]);
}

// GUANO as a recorder writes it: version line first, CRLF line ends, a namespaced vendor key.
function guanoText(te) {
  const lines = [
    "GUANO|Version: 1.0",
    "Make: Nightjar Audio",
    "Model: NJ-2",
    "Serial: NJ2-004117",
    "Timestamp: 2024-06-01T22:14:05+02:00",
    "Loc Position: 48.8566 2.3522",
    "Temperature Ext: 14.5",
    "Species Auto ID: Pippip",
    "Species Manual ID: Pipkuh",
    "NJ|Trigger Level: 12 dB",
  ];
  if (te !== null) lines.push(`TE: ${te}`);
  return Buffer.from(`${lines.join("\r\n")}\r\n`, "utf8");
}

// 16-bit mono noise at `rate` with the GUANO chunk before "data" and a LIST/INFO chunk after.
function recorderWav(name, { rate, seconds, te }) {
  const frames = Math.round(rate * seconds);
  const samples = Buffer.alloc(frames * 2);
  let seed = 12345;
  for (let i = 0; i < frames; i += 1) {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    samples.writeInt16LE(((seed >>> 16) & 0x7fff) - 16384, i * 2);
  }
  const fmt = Buffer.alloc(16);
  fmt.writeUInt16LE(1, 0);
  fmt.writeUInt16LE(1, 2);
  fmt.writeUInt32LE(rate, 4);
  fmt.writeUInt32LE(rate * 2, 8);
  fmt.writeUInt16LE(2, 12);
  fmt.writeUInt16LE(16, 14);
  const info = Buffer.concat([Buffer.from("INFO"), chunk("ICMT", Buffer.from("survey pass 3\0"))]);
  const body = Buffer.concat([
    Buffer.from("WAVE"),
    chunk("fmt ", fmt),
    chunk("guan", guanoText(te)),
    chunk("data", samples),
    chunk("LIST", info),
  ]);
  const header = Buffer.alloc(8);
  header.write("RIFF", 0, "latin1");
  header.writeUInt32LE(body.length, 4);
  const file = path.join(folder, name);
  writeFileSync(file, Buffer.concat([header, body]));
  return file;
}

// Every chunk of the file as Python walks it: id and body in hex, with the RIFF size field.
const CHUNK_WALK = `
import json, struct, sys
b = open(sys.argv[1], "rb").read()
chunks, pos = [], 12
while pos + 8 <= len(b):
    cid = b[pos:pos + 4].decode("latin-1")
    size = struct.unpack("<I", b[pos + 4:pos + 8])[0]
    chunks.append([cid, b[pos + 8:pos + 8 + size].hex()])
    pos += 8 + size + (size & 1)
print(json.dumps({"riffSize": struct.unpack("<I", b[4:8])[0], "length": len(b), "chunks": chunks}))
`;

function chunkWalk(file) {
  return JSON.parse(
    execFileSync("/usr/bin/python3", ["-c", CHUNK_WALK, file], {
      encoding: "utf8",
    }),
  );
}

function strip(driver) {
  return driver.execute(
    `const facts = document.querySelector('.metadata-facts');
     return { file: document.querySelector('.metadata-file')?.textContent ?? null,
              facts: Array.from(document.querySelectorAll('.metadata-fact'), (node) => node.textContent),
              tooltip: facts ? facts.getAttribute('title') : null };`,
  );
}

async function inFrame(driver, body) {
  const answer = await inPage(driver, `const frame = window.__veloranAutomation.frame; ${body}`);
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

describe("recorder metadata", () => {
  let app;
  let driver;
  before(async () => {
    mkdirSync(fakeBin);
    const opener = path.join(fakeBin, "xdg-open");
    writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openerLog}'\n`);
    chmodSync(opener, 0o755);
    app = await launch({ env: { PATH: `${fakeBin}:${process.env.PATH}` } });
    driver = app.session;
  });
  after(() => app.quit());

  // The rate alone would say ×10 below 96 kHz and ×1 above; the recorder's "TE" decides.
  for (const [name, rate, te, factor] of [
    ["real-time-384k.wav", 384000, "1", 1],
    ["expanded-38k.wav", 38400, "10", 10],
    ["expanded-250k.wav", 250000, "10", 10],
  ]) {
    test(`opens ${name} (GUANO TE ${te}) at ×${factor}`, async () => {
      const file = recorderWav(name, { rate, seconds: 0.5, te });
      await openInMainWindow(driver, file);
      const shown = await driver.waitUntil(
        () => strip(driver),
        (state) => state.file === name && state.facts.length === 4,
        { what: `the strip to show ${name}` },
      );
      const shownRate = (rate * factor).toLocaleString("fr-FR").replace(/\s/g, " ");
      assert.equal(shown.facts[0], `${shownRate} Hz`);
      assert.equal(shown.facts[2], `${(0.5 / factor).toFixed(2)} s`);
      assert.equal(
        shown.tooltip,
        `Time expansion ×${factor} from the recorder metadata (GUANO TE)`,
      );
    });
  }

  test("lists the recorder's fields and opens the map only when asked", async () => {
    const file = recorderWav("fields.wav", {
      rate: 384000,
      seconds: 0.2,
      te: null,
    });
    await openInMainWindow(driver, file);
    const shown = await driver.waitUntil(
      () => strip(driver),
      (state) => state.file === "fields.wav" && state.facts.length === 4,
      { what: "the strip to show fields.wav" },
    );
    // GUANO without "TE" is real time.
    assert.equal(shown.facts[0], "384 000 Hz");
    await inFrame(driver, "await frame.document.openFileProperties();");
    const section = await driver.waitFor(
      () =>
        driver.execute(
          `const section = document.querySelector('.file-properties section[aria-label="Recorder metadata"]');
           if (!section) return null;
           return { title: section.querySelector('h3').textContent,
                    rows: Array.from(section.querySelectorAll('.properties-row'), (row) =>
                      [row.querySelector('dt').textContent, row.querySelector('dd').firstChild.textContent]),
                    map: Array.from(section.querySelectorAll('button'), (b) => b.textContent) };`,
        ),
      { what: "the recorder metadata section" },
    );
    assert.deepEqual(section, {
      title: "Recorder metadata",
      rows: [
        ["Timestamp", "2024-06-01T22:14:05+02:00"],
        ["Location", "48.8566 2.3522"],
        ["Make", "Nightjar Audio"],
        ["Model", "NJ-2"],
        ["Serial number", "NJ2-004117"],
        ["Temperature", "14.5 °C"],
        ["Species (automatic)", "Pippip"],
        ["Species (manual)", "Pipkuh"],
        ["GUANO|Version", "1.0"],
        ["NJ|Trigger Level", "12 dB"],
        ["Comment", "survey pass 3"],
      ],
      map: ["Show on a map"],
    });
    assert.equal(existsSync(openerLog), false, "nothing is opened until the link is clicked");
    await click(
      driver,
      "//section[@aria-label='Recorder metadata']//button[normalize-space()='Show on a map']",
    );
    const opened = await driver.waitFor(
      async () => (existsSync(openerLog) ? readFileSync(openerLog, "utf8") : null),
      { what: "the map address to reach the system opener" },
    );
    assert.equal(
      opened,
      "https://www.openstreetmap.org/?mlat=48.8566&mlon=2.3522#map=15/48.8566/2.3522\n",
    );
    await inFrame(driver, "frame.closeFileProperties();");
  });

  test("keeps the GUANO and LIST chunks byte for byte when a cut is saved over the file", async () => {
    const file = recorderWav("edited.wav", {
      rate: 38400,
      seconds: 1,
      te: "10",
    });
    const before = chunkWalk(file);
    const original = Object.fromEntries(before.chunks);
    await openInMainWindow(driver, file);
    await driver.waitUntil(
      () => strip(driver),
      (state) => state.file === "edited.wav" && state.facts.length === 4,
      { what: "the strip to show edited.wav" },
    );
    await driver.waitFor(
      () =>
        inFrame(
          driver,
          "const d = frame.document.store.getSnapshot(); return d.channels[0]?.length === 38400 || null;",
        ),
      { what: "the whole recording in memory" },
    );
    await inPage(
      driver,
      `const { frame, editing } = window.__veloranAutomation;
       frame.cursors.dispatchSelection({ type: 'set-range', selection: { start: 0.25, end: 0.5, channel: null } });
       await editing.cutSelection();`,
    );
    await driver.waitFor(
      () => inFrame(driver, "return frame.document.store.getSnapshot().isDirty || null;"),
      { what: "the cut" },
    );
    assert.equal(
      await inFrame(driver, "return await frame.document.saveCurrentFile(false);"),
      true,
    );

    const after = chunkWalk(file);
    assert.deepEqual(
      after.chunks.map(([id]) => id),
      ["fmt ", "data", "guan", "LIST"],
    );
    const saved = Object.fromEntries(after.chunks);
    assert.equal(saved.guan, original.guan);
    assert.equal(saved.LIST, original.LIST);
    assert.equal(after.riffSize, after.length - 8);
    // A quarter of a second (9600 frames) is gone, and Python's wave module reads the rest.
    assert.deepEqual(waveFacts(file), {
      rate: 38400,
      bits: 16,
      frames: 38400 - 9600,
      channels: 1,
    });
  });
});
