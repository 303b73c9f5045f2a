// The windowed host end to end: the main window, the internal origin, the command bridge, the
// window operations from every window, events and shared, persistent local storage.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { inPage, launch } from "./app.mjs";

const SECONDARY = [
  {
    label: "power-spectrum",
    url: "index.html?powerSpectrum=1",
    width: 860,
    height: 560,
    minWidth: 680,
    minHeight: 420,
    parent: "main",
  },
  {
    label: "analysis-table",
    url: "index.html?analysisTable=1",
    width: 1120,
    height: 720,
    minWidth: 760,
    minHeight: 520,
  },
  {
    label: "documentation",
    url: "docs/en/index.html",
    width: 1200,
    height: 800,
    minWidth: 1200,
    minHeight: 650,
    parent: "main",
  },
];

async function openSecondaryWindows(session) {
  for (const window of SECONDARY) {
    const created = await inPage(session, "return await veloran.shell('createWindow', args[0]);", {
      ...window,
      title: `Veloran - ${window.label}`,
      focus: false,
    });
    assert.deepEqual(created, { value: window.label });
  }
}

describe("the main window", () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(() => app.quit());

  test("starts alone, labelled main, titled with the version, at 1440 × 900", async () => {
    const { session } = app;
    assert.deepEqual(await inPage(session, "return await veloran.shell('listWindows');"), {
      value: ["main"],
    });
    const info = (await inPage(session, "return await veloran.shell('windowInfo');")).value;
    assert.equal(info.title, "Veloran (1.3.0)");
    assert.equal(info.label, "main");
    const rect = await session.rect();
    assert.equal(rect.width, 1440);
    assert.equal(rect.height, 900);
    assert.deepEqual(await inPage(session, "return await veloran.shell('appVersion');"), {
      value: "1.3.0",
    });
  });

  test("cannot be shrunk below 980 × 640", async () => {
    const { session } = app;
    await session.setRect({ width: 500, height: 300 });
    const rect = await session.rect();
    assert.ok(rect.width >= 980, `width ${rect.width}`);
    assert.ok(rect.height >= 640, `height ${rect.height}`);
    await session.setRect({ width: 1440, height: 900 });
  });

  test("a path that is not an asset is answered with index.html", async () => {
    const { session } = app;
    const answer = await inPage(
      session,
      `const index = await (await fetch("/index.html")).text();
       const other = await fetch("/no/such/page");
       const assetLike = await fetch("/assets/missing.js");
       return { same: (await other.text()) === index && (await assetLike.text()) === index,
                type: other.headers.get("Content-Type"), root: index.includes('id="root"') };`,
    );
    assert.deepEqual(answer.value, { same: true, type: "text/html; charset=utf-8", root: true });
  });

  test("an unknown command fails with the bridge's text; a bad argument fails decoding", async () => {
    const { session } = app;
    assert.deepEqual(await inPage(session, "return await veloran.invoke('no_such_command', {});"), {
      error: "command no_such_command not found",
    });
    assert.deepEqual(
      await inPage(session, "return await veloran.invoke('read_wav_metadata', {});"),
      {
        error: "invalid args `path` for command `read_wav_metadata`: missing field",
      },
    );
  });

  test("navigation to another origin is refused", async () => {
    const { session } = app;
    await session.execute("window.location.href = 'https://example.org/';");
    await new Promise((resolve) => setTimeout(resolve, 500));
    const here = await session.execute("return window.location.href;");
    assert.match(here, /^veloran:\/\/app\//);
  });

  test("creating a second window with a taken label fails", async () => {
    const { session } = app;
    const answer = await inPage(
      session,
      "return await veloran.shell('createWindow', { label: 'main', url: 'index.html' });",
    );
    assert.deepEqual(answer, { error: "A window labelled main already exists." });
  });
});

describe("window operations from every window", () => {
  let app;
  before(async () => {
    app = await launch();
    await openSecondaryWindows(app.session);
  });
  after(() => app.quit());

  test("the four windows exist with their sizes and minimum sizes", async () => {
    const { session } = app;
    const labels = (await inPage(session, "return await veloran.shell('listWindows');")).value;
    assert.deepEqual(labels, ["main", ...SECONDARY.map((w) => w.label)]);
    for (const window of SECONDARY) {
      const info = (
        await inPage(
          session,
          "return await veloran.shell('windowInfo', { label: args[0] });",
          window.label,
        )
      ).value;
      assert.equal(info.width, window.width, window.label);
      assert.equal(info.height, window.height, window.label);
      assert.equal(info.minWidth, window.minWidth, window.label);
      assert.equal(info.minHeight, window.minHeight, window.label);
    }
  });

  for (const label of ["main", ...SECONDARY.map((w) => w.label)]) {
    test(`${label}: set title, focus, always-on-top off, commands and events`, async () => {
      const { session } = app;
      await session.switchToLabel(label);
      const answer = await inPage(
        session,
        `await veloran.shell('setTitle', { title: 'Title of ' + args[0] });
         await veloran.shell('setAlwaysOnTop', { value: false });
         await veloran.shell('setFocus', {});
         const info = await veloran.shell('windowInfo');
         let commandError = null;
         try { await veloran.invoke('no_such_command', {}); } catch (error) { commandError = error.message; }
         const received = [];
         const id = veloran.listen('e2e-ping', (event) => received.push(event.payload));
         await veloran.emit('e2e-ping', { n: 1 });
         await veloran.emit('e2e-ping', { n: 2 });
         await veloran.emit('e2e-ping', { n: 3 });
         for (let i = 0; i < 50 && received.length < 3; i++) await new Promise((r) => setTimeout(r, 20));
         veloran.unlisten('e2e-ping', id);
         return { title: info.title, alwaysOnTop: info.alwaysOnTop, commandError, received };`,
        label,
      );
      assert.deepEqual(answer.value, {
        title: `Title of ${label}`,
        alwaysOnTop: false,
        commandError: "command no_such_command not found",
        received: [{ n: 1 }, { n: 2 }, { n: 3 }],
      });
    });
  }

  test("an event reaches every window, the sender included", async () => {
    const { session } = app;
    const labels = ["main", ...SECONDARY.map((w) => w.label)];
    for (const label of labels) {
      await session.switchToLabel(label);
      await session.execute(
        "window.__e2eSeen = []; window.__veloran.listen('e2e-broadcast', (e) => window.__e2eSeen.push(e.payload));",
      );
    }
    await session.switchToLabel("analysis-table");
    await inPage(
      session,
      "await veloran.emit('e2e-broadcast', 'a'); await veloran.emit('e2e-broadcast', 'b');",
    );
    for (const label of labels) {
      await session.switchToLabel(label);
      const seen = await session.waitFor(
        async () => {
          const value = await session.execute("return window.__e2eSeen;");
          return value.length >= 2 ? value : null;
        },
        { what: `events in ${label}` },
      );
      assert.deepEqual(seen, ["a", "b"], label);
    }
  });

  test("a close request can be refused by the page, and destroy needs no consent", async () => {
    const { session } = app;
    await session.switchToLabel("documentation");
    await session.execute(
      "window.__veloran.shell('handleCloseRequests', { enabled: true });" +
        "window.__closeAsked = 0; window.__veloran.listen('veloran://close-requested', () => window.__closeAsked++);",
    );
    await session.switchToLabel("main");
    await inPage(session, "await veloran.shell('close', { label: 'documentation' });");
    await session.switchToLabel("documentation");
    assert.equal(
      await session.waitFor(() => session.execute("return window.__closeAsked;"), {
        what: "close request",
      }),
      1,
    );
    await session.switchToLabel("main");
    assert.ok(
      (await inPage(session, "return await veloran.shell('listWindows');")).value.includes(
        "documentation",
      ),
    );

    await inPage(session, "await veloran.shell('destroy', { label: 'documentation' });");
    await session.waitFor(
      async () =>
        !(await inPage(session, "return await veloran.shell('listWindows');")).value.includes(
          "documentation",
        ),
      {
        what: "documentation destroyed",
      },
    );
  });

  test("an ordinary close of a window whose page does not intervene closes it", async () => {
    const { session } = app;
    await session.switchToLabel("main");
    await inPage(session, "await veloran.shell('close', { label: 'power-spectrum' });");
    await session.waitFor(
      async () =>
        !(await inPage(session, "return await veloran.shell('listWindows');")).value.includes(
          "power-spectrum",
        ),
      {
        what: "power spectrum closed",
      },
    );
  });
});

describe("local storage", () => {
  test("is shared by all windows and survives a restart", async () => {
    const first = await launch();
    try {
      await inPage(first.session, "localStorage.setItem('veloran-e2e', 'kept');");
      await openSecondaryWindows(first.session);
      await first.session.switchToLabel("analysis-table");
      assert.equal(
        await first.session.execute("return localStorage.getItem('veloran-e2e');"),
        "kept",
      );
      await first.session.execute("localStorage.setItem('veloran-e2e-table', 'from the table');");
      await first.session.switchToLabel("main");
      assert.equal(
        await first.session.execute("return localStorage.getItem('veloran-e2e-table');"),
        "from the table",
      );
    } finally {
      await first.quit();
    }
    const second = await launch({ dataHome: first.dataHome });
    try {
      assert.equal(
        await second.session.execute("return localStorage.getItem('veloran-e2e');"),
        "kept",
      );
      assert.equal(
        await second.session.execute("return localStorage.getItem('veloran-e2e-table');"),
        "from the table",
      );
    } finally {
      await second.quit();
    }
  });
});
