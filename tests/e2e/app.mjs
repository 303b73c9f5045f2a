// Starts the real veloran executable through WebKitWebDriver for one test file, with its own
// data folder so local storage starts empty unless a test reuses it on purpose.
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { Driver } from "./webdriver.mjs";

export function veloranBinary() {
  const binary = process.env.VELORAN_BIN;
  if (!binary) throw new Error("VELORAN_BIN must name the veloran executable");
  return binary;
}

export function newDataHome() {
  return mkdtempSync(path.join(tmpdir(), "veloran-e2e-"));
}

export async function launch({ dataHome = newDataHome(), env = {} } = {}) {
  Object.assign(process.env, {
    VELORAN_AUTOMATION: "1",
    XDG_DATA_HOME: path.join(dataHome, "data"),
    XDG_CACHE_HOME: path.join(dataHome, "cache"),
    XDG_CONFIG_HOME: path.join(dataHome, "config"),
    ...env,
  });
  const driver = await Driver.start();
  const session = await driver.newSession(veloranBinary());
  await session.waitFor(() => session.execute("return document.readyState === 'complete' && !!window.__veloran;"), {
    what: "the main page",
  });
  return {
    session,
    dataHome,
    async quit() {
      await session.close();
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
