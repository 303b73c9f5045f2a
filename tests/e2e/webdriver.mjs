// A small WebDriver client for the end-to-end tests: just the endpoints they use, over
// Node's fetch. WebKitWebDriver starts the real veloran executable for each session.
import { spawn } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import net from "node:net";

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

export class WebDriverError extends Error {}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  async request(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const data = await response.json();
    if (!response.ok) {
      throw new WebDriverError(`${method} ${path}: ${JSON.stringify(data.value)}`);
    }
    return data.value;
  }

  // Runs an async function body in the current window; `done` is its last argument.
  executeAsync(script, ...args) {
    return this.request("POST", "/execute/async", { script, args });
  }

  execute(script, ...args) {
    return this.request("POST", "/execute/sync", { script, args });
  }

  title() {
    return this.request("GET", "/title");
  }

  windowHandle() {
    return this.request("GET", "/window");
  }

  windowHandles() {
    return this.request("GET", "/window/handles");
  }

  switchTo(handle) {
    return this.request("POST", "/window", { handle });
  }

  rect() {
    return this.request("GET", "/window/rect");
  }

  setRect(rect) {
    return this.request("POST", "/window/rect", rect);
  }

  async waitFor(predicate, { timeoutMs = 15000, what = "condition" } = {}) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await predicate();
      if (value) return value;
      if (Date.now() > deadline) throw new WebDriverError(`timed out waiting for ${what}`);
      await sleep(100);
    }
  }

  // Reads a state until `accept` takes it, and answers that state; a timeout names the last one.
  async waitUntil(read, accept, { timeoutMs = 15000, what = "condition" } = {}) {
    let last;
    try {
      await this.waitFor(async () => accept((last = await read())), { timeoutMs, what });
    } catch (error) {
      throw new WebDriverError(`${error.message}; last seen ${JSON.stringify(last)}`);
    }
    return last;
  }

  // Switches to the window whose page reports the given label.
  async switchToLabel(label) {
    return this.waitFor(
      async () => {
        for (const handle of await this.windowHandles()) {
          await this.switchTo(handle);
          const current = await this.executeAsync(
            "const done = arguments[arguments.length - 1];" +
              "window.__veloran ? window.__veloran.shell('currentLabel').then(done, () => done(null)) : done(null);",
          );
          if (current === label) return handle;
        }
        return null;
      },
      { what: `window ${label}` },
    );
  }

  async close() {
    await fetch(`${this.base}/session/${this.id}`, { method: "DELETE" }).catch(() => {});
  }
}

export class Driver {
  static async start() {
    const port = await freePort();
    const process = spawn("WebKitWebDriver", [`--port=${port}`], {
      stdio: ["ignore", "ignore", "pipe"],
    });
    const driver = new Driver(process, `http://127.0.0.1:${port}`);
    await driver.waitUntilReady();
    return driver;
  }

  constructor(process, base) {
    this.process = process;
    this.base = base;
    this.stderr = "";
    process.stderr.on("data", (chunk) => (this.stderr += chunk));
  }

  async waitUntilReady() {
    for (let attempt = 0; attempt < 100; attempt += 1) {
      try {
        const response = await fetch(`${this.base}/status`);
        if (response.ok) return;
      } catch {
        // not listening yet
      }
      await sleep(100);
    }
    throw new WebDriverError(`WebKitWebDriver did not start: ${this.stderr}`);
  }

  async newSession(binary, args = []) {
    const response = await fetch(`${this.base}/session`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: {
            "webkitgtk:browserOptions": { binary, args },
          },
        },
      }),
    });
    const data = await response.json();
    if (!response.ok) throw new WebDriverError(`new session: ${JSON.stringify(data.value)}`);
    return new Session(this.base, data.value.sessionId);
  }

  stop() {
    this.process.kill();
  }
}

export const WEB_ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

// A WebDriver click on the first element an XPath finds: the page sees a real pointer click.
// It waits for the page to render the element, since a view may still be mounting.
export async function click(driver, xpath) {
  const [element] = await driver.waitFor(
    async () => {
      const found = await driver.request("POST", "/elements", { using: "xpath", value: xpath });
      return found.length > 0 ? found : null;
    },
    { what: `an element at ${xpath}` },
  );
  await driver.request("POST", `/element/${element[WEB_ELEMENT]}/click`, {});
}

// Real key presses through WebDriver's input actions, each key down then up, with the
// modifiers held around them.
export async function pressKeys(driver, keys, modifiers = []) {
  const actions = [
    ...modifiers.map((value) => ({ type: "keyDown", value })),
    ...[...keys].flatMap((value) => [
      { type: "keyDown", value },
      { type: "keyUp", value },
    ]),
    ...modifiers.map((value) => ({ type: "keyUp", value })),
  ];
  await driver.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
}

export const KEYS = { control: "\uE009", enter: "\uE007", escape: "\uE00C" };

// A real key press with Ctrl held.
export function pressWithCtrl(driver, key) {
  return pressKeys(driver, key, [KEYS.control]);
}

// A real press, move and release of a mouse button (the primary one unless told) between two
// window points.
export function drag(driver, from, to, button = 0) {
  const move = (point) => ({
    type: "pointerMove",
    duration: 0,
    origin: "viewport",
    x: Math.round(point.x),
    y: Math.round(point.y),
  });
  return driver.request("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          move(from),
          { type: "pointerDown", button },
          move({ x: (from.x + to.x) / 2, y: (from.y + to.y) / 2 }),
          move(to),
          { type: "pointerUp", button },
        ],
      },
    ],
  });
}
