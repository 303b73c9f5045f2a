// Starts the real veloran executable through WebKitWebDriver for one test file, with its own
// data folder so local storage starts empty unless a test reuses it on purpose.
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Driver } from "./webdriver.mjs";

export function veloranBinary() {
  const binary = process.env.VELORAN_BIN;
  if (!binary) throw new Error("VELORAN_BIN must name the veloran executable");
  return binary;
}

export function newDataHome() {
  return mkdtempSync(path.join(tmpdir(), "veloran-e2e-"));
}

// WebKitWebDriver ends the browser shortly after the session is deleted. Stopping the driver
// before then leaves veloran running, and holding the driver's output pipe, which keeps the test
// process alive; so wait (a few seconds at most) until the driver has no child left.
async function waitForBrowserExit(driverPid) {
  const children = `/proc/${driverPid}/task/${driverPid}/children`;
  for (let attempt = 0; attempt < 50; attempt += 1) {
    let text = "";
    try {
      text = readFileSync(children, "utf8");
    } catch {
      return;
    }
    if (text.trim() === "") return;
    await sleep(100);
  }
}

// `args` are the executable's command-line arguments. Under automation every launch is its own
// instance; setting VELORAN_APPLICATION_ID in `env` makes it unique under that identity, so a
// later plain launch with the same identity hands its files to this one.
export async function launch({ dataHome = newDataHome(), env = {}, args = [] } = {}) {
  Object.assign(process.env, {
    VELORAN_AUTOMATION: "1",
    XDG_DATA_HOME: path.join(dataHome, "data"),
    XDG_CACHE_HOME: path.join(dataHome, "cache"),
    XDG_CONFIG_HOME: path.join(dataHome, "config"),
    ...env,
  });
  const driver = await Driver.start();
  const session = await driver.newSession(veloranBinary(), args);
  await session.waitFor(
    () => session.execute("return document.readyState === 'complete' && !!window.__veloran;"),
    {
      what: "the main page",
    },
  );
  return {
    session,
    dataHome,
    /** Whether the application has ended on its own (the driver has no browser left). */
    ended() {
      try {
        const children = `/proc/${driver.process.pid}/task/${driver.process.pid}/children`;
        return readFileSync(children, "utf8").trim() === "";
      } catch {
        return true;
      }
    },
    async quit() {
      await session.close();
      await waitForBrowserExit(driver.process.pid);
      driver.stop();
    },
  };
}

// Runs `body` (the text of an async function body, with `veloran` bound to window.__veloran and
// `args` to the extra arguments) in the current window and answers {value} or {error}.
export function inPage(session, body, ...args) {
  return session.executeAsync(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, arguments.length - 1);
     const veloran = window.__veloran;
     (async () => { ${body} })().then(
       (value) => done({ value: value === undefined ? null : value }),
       (error) => done({ error: String(error && error.message ? error.message : error) }));`,
    ...args,
  );
}

// Opens a recording in the main window through its document, as the open dialog would; throws
// the page's error text when the open fails.
export async function openInMainWindow(session, file) {
  const answer = await inPage(
    session,
    `await window.__veloranAutomation.frame.document.openFile({ name: args[0].split('/').pop(), path: args[0], kind: 'file', children: [] });`,
    file,
  );
  if (answer.error) throw new Error(answer.error);
}
