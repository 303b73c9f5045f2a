// The executable named by VELORAN_BIN (an installed or unpacked package) starts, shows the
// welcome card and carries the version in its title.
import assert from "node:assert/strict";
import { test } from "node:test";
import { inPage, launch } from "../e2e/app.mjs";

test("the packaged executable starts on the welcome card", async () => {
  const app = await launch();
  try {
    const heading = await app.session.waitFor(
      () =>
        app.session.execute(
          "const h = document.querySelector('h1'); return h ? h.textContent : null;",
        ),
      { what: "the welcome card" },
    );
    assert.equal(heading, "Ready for analysis");
    await app.session.waitUntil(
      async () => (await inPage(app.session, "return await veloran.shell('windowInfo');")).value,
      (info) => info?.title === "Veloran (1.3.0)",
      { what: "the window title" },
    );
  } finally {
    await app.quit();
  }
});
