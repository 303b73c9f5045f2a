// The settings window, the About box with its update check, and the manual, end to end in the real
// executable. Controls are found by their visible text and labels; the update check asks a
// loopback HTTPS server, and the manual must load nothing from outside the application's origin.
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { inPage, launch, newDataHome, openInMainWindow } from "./app.mjs";
import { noiseRecording } from "./wav-fixtures.mjs";
import { click } from "./webdriver.mjs";

const menuTitle = (name) =>
  `//*[@role='menubar']/*/*[@role='menuitem' and normalize-space()='${name}']`;
const menuItem = (menu, name) =>
  `//*[@role='menu' and @aria-label='${menu}']/*/*[@role='menuitem' and @aria-label='${name}']`;
const dialog = (title) =>
  `//*[@role='dialog' and @aria-labelledby=//h2[normalize-space()='${title}']/@id]`;
const button = (within, name) =>
  `${within}//button[normalize-space()='${name}' or @aria-label='${name}']`;
const choice = (within, label, option) =>
  `${within}//label[span[normalize-space()='${label}']]/select/option[normalize-space()='${option}']`;

async function chooseMenu(driver, menu, item) {
  await click(driver, menuTitle(menu));
  await click(driver, menuItem(menu, item));
}

async function exists(driver, xpath) {
  return driver.execute(
    "return document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue !== null;",
    xpath,
  );
}

// The first spectrogram panel's tags and a digest of its canvas's pixels.
function spectrogramLook(driver) {
  return driver.execute(
    `const panel = document.querySelector('.graph-panel[data-panel="spectrogram"]');
     const canvas = panel.querySelector('canvas');
     const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
     let digest = 0;
     for (let i = 0; i < data.length; i += 97) digest = (digest * 31 + data[i]) >>> 0;
     return { tags: Array.from(panel.querySelectorAll('.panel-tag'), (tag) => tag.textContent),
              digest, drawn: window.__veloranAutomation.frame.getSnapshot().firstTileDrawn };`,
  );
}

function storedSettings(driver) {
  return driver.execute(
    "return ['veloran-defaults', 'veloran-ui-settings'].map((key) => localStorage.getItem(key));",
  );
}

function appliedSettings(driver) {
  return driver.execute(
    "const { fftSize, spectrogramPalette } = window.__veloranAutomation.session.settings.getSnapshot().applied; return { fftSize, spectrogramPalette };",
  );
}

describe("the settings window", () => {
  const folder = mkdtempSync(path.join(tmpdir(), "veloran-settings-"));
  const dataHome = newDataHome();
  const spectrogramPanel = dialog("Spectrogram");
  let app;
  let driver;
  before(async () => {
    app = await launch({ dataHome });
    driver = app.session;
    await openInMainWindow(
      driver,
      noiseRecording(path.join(folder, "noise.wav"), {
        rate: 48000,
        seconds: 2,
      }),
    );
    await driver.waitFor(async () => (await spectrogramLook(driver)).drawn, {
      what: "the first tile",
    });
  });
  after(async () => {
    await app?.quit();
    rmSync(folder, { recursive: true, force: true });
  });

  test("Apply to session redraws the spectrogram with the new FFT size and palette, stores nothing and stays open", async () => {
    const before = await spectrogramLook(driver);
    assert.ok(before.tags.includes("FFT 512"), before.tags.join(" | "));
    await chooseMenu(driver, "Settings", "Spectrogram settings");
    await click(driver, choice(spectrogramPanel, "FFT size", "2048"));
    await click(driver, choice(spectrogramPanel, "Palette", "Glacier"));
    await click(driver, button(spectrogramPanel, "Apply to session"));
    const afterApply = await driver.waitUntil(
      () => spectrogramLook(driver),
      (look) => look.tags.includes("FFT 2048") && look.drawn && look.digest !== before.digest,
      { what: "the spectrogram redrawn" },
    );
    assert.ok(!afterApply.tags.includes("FFT 512"));
    assert.ok(await exists(driver, spectrogramPanel), "the window stays open");
    assert.deepEqual(await storedSettings(driver), [null, null]);
  });

  test("Cancel after edits keeps the applied values, and reopening shows them", async () => {
    await click(driver, choice(spectrogramPanel, "FFT size", "256"));
    await click(driver, button(spectrogramPanel, "Cancel"));
    assert.equal(await exists(driver, spectrogramPanel), false);
    assert.deepEqual(await appliedSettings(driver), {
      fftSize: 2048,
      spectrogramPalette: "glacier",
    });
    await chooseMenu(driver, "Settings", "Spectrogram settings");
    const shown = await driver.execute(
      "return document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue.selected;",
      choice(spectrogramPanel, "FFT size", "2048"),
    );
    assert.equal(shown, true);
    assert.ok((await spectrogramLook(driver)).tags.includes("FFT 2048"));
  });

  test("Save as default closes the window and the values survive a restart", async () => {
    await click(driver, choice(spectrogramPanel, "FFT size", "1024"));
    await click(driver, button(spectrogramPanel, "Save as default"));
    assert.equal(await exists(driver, spectrogramPanel), false);
    const [defaults] = await storedSettings(driver);
    assert.equal(JSON.parse(defaults).fftSize, 1024);
    await app.quit();
    app = await launch({ dataHome });
    driver = app.session;
    assert.deepEqual(await appliedSettings(driver), {
      fftSize: 1024,
      spectrogramPalette: "glacier",
    });
  });
});

// A loopback HTTPS server answering the release document of 1.4.0, with a certificate made here.
async function startUpdateServer(work) {
  execFileSync(
    "openssl",
    [
      "req",
      "-x509",
      "-newkey",
      "ec",
      "-pkeyopt",
      "ec_paramgen_curve:prime256v1",
      "-nodes",
      "-days",
      "2",
      "-subj",
      "/CN=127.0.0.1",
      "-addext",
      "subjectAltName=IP:127.0.0.1",
      "-keyout",
      path.join(work, "key.pem"),
      "-out",
      path.join(work, "cert.pem"),
    ],
    { stdio: "ignore" },
  );
  const site = path.join(work, "site");
  mkdirSync(site);
  const platform = `linux-${execFileSync("uname", ["-m"], { encoding: "utf8" }).trim()}`;
  writeFileSync(
    path.join(site, "newer.json"),
    JSON.stringify({
      version: "1.4.0",
      notes: "Faster spectrograms.",
      pub_date: "2026-12-01T10:00:00Z",
      platforms: {
        [platform]: {
          url: "https://example.org/veloran-1.4.0.AppImage",
          signature: "c2ln",
        },
      },
    }),
  );
  const portFile = path.join(work, "port");
  const server = spawn(
    "/usr/bin/python3",
    [
      path.resolve(import.meta.dirname, "update_server.py"),
      site,
      path.join(work, "cert.pem"),
      path.join(work, "key.pem"),
      portFile,
    ],
    { stdio: "ignore" },
  );
  for (let attempt = 0; attempt < 100 && !existsSync(portFile); attempt += 1) await sleep(100);
  const [port] = readFileSync(portFile, "utf8").split(" ");
  return {
    server,
    endpoint: `https://127.0.0.1:${port}/newer.json`,
    caFile: path.join(work, "cert.pem"),
  };
}

describe("the About box and the new-version badge", () => {
  const work = mkdtempSync(path.join(tmpdir(), "veloran-about-"));
  const about = "//*[@role='dialog' and @aria-labelledby='about-title']";
  let updates;
  let app;
  let driver;
  before(async () => {
    updates = await startUpdateServer(work);
    app = await launch({
      env: {
        VELORAN_UPDATE_ENDPOINT: updates.endpoint,
        VELORAN_UPDATE_CA_FILE: updates.caFile,
      },
    });
    driver = app.session;
  });
  after(async () => {
    await app?.quit();
    updates?.server.kill();
    rmSync(work, { recursive: true, force: true });
  });

  test("the check at start shows the badge with the found version", async () => {
    const badge = "//button[normalize-space()='New version available!']";
    await driver.waitFor(() => exists(driver, badge), { what: "the badge" });
    const title = await driver.execute(
      "return document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue.title;",
      badge,
    );
    assert.equal(title, "Update 1.4.0 available.");
  });

  test("the About box shows version 1.3.0 and finds 1.4.0 with its download link", async () => {
    await chooseMenu(driver, "About", "Software version");
    const facts = await driver.execute(
      `return Array.from(document.querySelectorAll('.about-box .properties-row'),
         (row) => [row.querySelector('dt').textContent, row.querySelector('dd').textContent]);`,
    );
    assert.deepEqual(facts.slice(0, 2), [
      ["Installed version", "1.3.0"],
      ["State", "Stable version"],
    ]);
    await click(driver, button(about, "Check for updates"));
    const status = await driver.waitUntil(
      () =>
        driver.execute("return document.querySelector('.about-box [role=status]').textContent;"),
      (text) => text !== "Checking for updates..." && text !== "",
      { what: "the check's end" },
    );
    assert.equal(status, "Update 1.4.0 available.");
    assert.ok(await exists(driver, `${about}//a[normalize-space()='Download']`));
  });

  test("the release notes list the three releases and close without closing the box", async () => {
    await click(driver, button(about, "Latest update details"));
    const notes = dialog("Latest update details");
    const releases = await driver.execute(
      "return Array.from(document.querySelectorAll('.release-notes h3'), (h) => h.textContent);",
    );
    assert.deepEqual(releases, [
      "Patch Notes - v1.3.0 - 2026-11-01",
      "Patch Notes - v1.2.0 - 2026-09-08",
      "Patch Notes - v1.1.0 - 2026-08-13",
    ]);
    await click(driver, button(notes, "Close"));
    assert.equal(await exists(driver, notes), false);
    assert.ok(await exists(driver, about));
  });
});

describe("the manual", () => {
  let app;
  let driver;
  before(async () => {
    app = await launch();
    driver = app.session;
  });
  after(async () => {
    await app?.quit();
  });

  test("opens in French after the switch, with typeset formulas, bundled fonts and nothing from outside", async () => {
    await click(driver, menuTitle("Settings"));
    await click(driver, menuItem("Settings", "Language"));
    await click(driver, "//*[@role='menuitemcheckbox' and @aria-label='French']");
    await driver.waitFor(() => exists(driver, menuTitle("À propos")), {
      what: "the French menus",
    });
    await chooseMenu(driver, "À propos", "Documentation");
    await driver.switchToLabel("documentation");
    const page = await driver.waitUntil(
      () =>
        inPage(
          driver,
          `await document.fonts.ready;
           return { lang: document.documentElement.lang, title: document.title,
             heading: document.querySelector('h1').textContent, math: document.querySelectorAll('math').length,
             rawTex: /\\\\\\(|\\\\frac|\\\\cos/.test(document.body.innerText),
             inter: document.fonts.check('16px Inter'), mono: document.fonts.check('16px "JetBrains Mono"'),
             foreign: performance.getEntriesByType('resource').map((entry) => entry.name)
               .filter((name) => new URL(name).origin !== location.origin) };`,
        ),
      (answer) => answer.value?.math > 0,
      { what: "the manual page" },
    );
    assert.deepEqual(page.value, {
      lang: "fr",
      title: "Veloran - Documentation",
      heading: "Manuel d'utilisation de Veloran",
      math: page.value.math,
      rawTex: false,
      inter: true,
      mono: true,
      foreign: [],
    });
    assert.ok(page.value.math >= 10, `${page.value.math} formulas`);
  });
});
