// Takes the screenshots of the real application shown in the README and named by the AppStream
// metadata: the main window on the demo recording, once its picture has stopped changing.
// Usage: node take-screenshots.mjs DEMO.wav OUTPUT_FOLDER (VELORAN_BIN names the executable).
import { writeFileSync } from "node:fs";
import path from "node:path";
import { launch } from "../../tests/e2e/app.mjs";

const [demo, output] = process.argv.slice(2);
if (!demo || !output) throw new Error("usage: take-screenshots.mjs DEMO.wav OUTPUT_FOLDER");

const app = await launch({ args: [path.resolve(demo)] });
try {
  const { session } = app;
  await session.waitFor(
    () =>
      session.execute(
        `const frame = window.__veloranAutomation && window.__veloranAutomation.frame;
         if (!frame) return false;
         const state = frame.getSnapshot();
         return state.firstTileDrawn && !state.loading && frame.document.store.getSnapshot().activeFile !== null;`,
      ),
    { timeoutMs: 60000, what: "the demo recording's first picture" },
  );
  // Every tile is drawn once two pictures in a row are the same.
  let previous = "";
  const picture = await session.waitFor(
    async () => {
      const current = await session.request("GET", "/screenshot");
      const settled = current === previous ? current : null;
      previous = current;
      return settled;
    },
    { timeoutMs: 60000, what: "the picture to settle" },
  );
  const file = path.join(output, "main-window.png");
  writeFileSync(file, Buffer.from(picture, "base64"));
  console.log(`wrote ${file}`);
} finally {
  await app.quit();
}
