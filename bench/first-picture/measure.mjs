// Time to first picture: from the open call to the "veloran:first-tile-drawn" mark, and to the end
// of the last graph redraw before the graphs go quiet (every tile of the first view drawn), for a
// 2 GiB and a 10 s recording at 384 kHz, against the floor measured in the same page right after
// each open: one 2,000,000-frame read through the bridge and the first tile's frames computed in
// one spectrogram worker (measureSpectrogramFloor, exposed to automation only).
import {
  closeDocument,
  fileSize,
  largeRecording,
  machineLine,
  median,
  openAndDraw,
  openScript,
  recording,
  run,
  startApp,
  waitForQuiet,
} from "../webview/page.mjs";

const runs = Number(process.env.FIRST_PICTURE_RUNS ?? 5);
const [binary] = process.argv.slice(2);
const files = [
  {
    label: "10 s, 384 kHz, 16-bit mono",
    file: recording("mixed-384k-10s.wav", ["--kind", "mixed", "--duration", "10"]),
  },
  // FIRST_PICTURE_LARGE=0 leaves out the 2 GiB recording (about 6 minutes to write once).
  ...(process.env.FIRST_PICTURE_LARGE === "0"
    ? []
    : [{ label: "2 GiB, 384 kHz, 16-bit mono", file: largeRecording() }]),
];

const openTimed = `
  const frame = window.__veloranAutomation.frame;
  const store = frame.document.store;
  const file = args[0];
  const mark = () => performance.getEntriesByName('veloran:first-tile-drawn', 'mark').at(-1);
  performance.clearMarks('veloran:first-tile-drawn');
  let previewAt = null;
  const stop = store.subscribe(() => {
    const state = store.getSnapshot();
    if (previewAt === null && state.activeFile?.path === file && (state.channels[0]?.length ?? 0) > 0) {
      previewAt = performance.now();
    }
  });
  const started = performance.now();
  ${openScript("file")}
  const deadline = Date.now() + 60000;
  while (mark() === undefined) {
    if (Date.now() > deadline) throw new Error('no first tile for ' + file);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  stop();
  if (previewAt === null || mark().startTime < previewAt) {
    throw new Error('the first-tile mark came before ' + file + ' was held');
  }
  return { ms: mark().startTime - started, previewMs: previewAt - started, started };`;

const lastRedrawEnd = `
  const last = performance.getEntriesByName('veloran:graph-redraw').at(-1);
  return last ? last.startTime + last.duration : null;`;

const floorTimed = `
  const { frame, session, measureSpectrogramFloor } = window.__veloranAutomation;
  const settings = session.settings.getSnapshot().applied;
  const canvas = document.querySelector('canvas.panel-canvas[data-panel="spectrogram"]');
  return measureSpectrogramFloor({
    path: args[0],
    sampleRate: frame.document.store.getSnapshot().sampleRate,
    viewDuration: frame.getSnapshot().viewport.duration,
    panelWidth: canvas && canvas.clientWidth > 0 ? canvas.clientWidth : null,
    fftSize: settings.fftSize,
    overlap: settings.overlap,
    windowKind: settings.windowKind,
  });`;

console.log(`Time to first picture; ${machineLine()}`);
const app = await startApp(binary);
try {
  // Loads the page's code paths and workers once, as a user's first open would not count twice.
  await openAndDraw(app.session, files[0].file);
  await waitForQuiet(app.session);
  const results = files.map(() => ({
    opens: [],
    completes: [],
    previews: [],
    floors: [],
    reads: [],
    computes: [],
    floor: null,
  }));
  for (let index = 0; index < runs; index += 1) {
    for (const [which, { file }] of files.entries()) {
      await closeDocument(app.session);
      const opened = await run(app.session, openTimed, file);
      await waitForQuiet(app.session, 800);
      const completeMs = (await run(app.session, lastRedrawEnd)) - opened.started;
      if (!(completeMs >= opened.ms)) throw new Error(`no redraw after the first tile of ${file}`);
      const floor = await run(app.session, floorTimed, file);
      await waitForQuiet(app.session, 300);
      const result = results[which];
      result.opens.push(opened.ms);
      result.completes.push(completeMs);
      result.previews.push(opened.previewMs);
      result.floors.push(floor.totalMs);
      result.reads.push(floor.readMs);
      result.computes.push(floor.computeMs);
      result.floor = floor;
      console.error(
        `run ${index + 1}, ${files[which].label}: first picture ${opened.ms.toFixed(1)} ms ` +
          `(preview held at ${opened.previewMs.toFixed(1)} ms), first view complete ${completeMs.toFixed(1)} ms, ` +
          `floor ${floor.totalMs.toFixed(1)} ms`,
      );
    }
  }
  for (const [which, { label, file }] of files.entries()) {
    const result = results[which];
    const picture = median(result.opens);
    const complete = median(result.completes);
    const floor = median(result.floors);
    const { readFrames, tileSamples, spectrumFrames, effectiveOverlap } = result.floor;
    console.log(`\n${label} (${fileSize(file)} bytes), median of ${runs}:`);
    console.log(
      `  open call to first tile drawn: ${picture.toFixed(1)} ms (preview held at ${median(result.previews).toFixed(1)} ms)`,
    );
    console.log(
      `  floor: ${floor.toFixed(1)} ms = read of ${readFrames} frames through the bridge ${median(result.reads).toFixed(1)} ms` +
        ` + one tile (${tileSamples} samples, ${spectrumFrames} frames, overlap ${effectiveOverlap.toFixed(1)} %) in one worker ${median(result.computes).toFixed(1)} ms`,
    );
    console.log(`  open call to first view complete: ${complete.toFixed(1)} ms`);
    console.log(`  ratio first picture / floor: ${(picture / floor).toFixed(2)}   (goal ≤ 1.3)`);
    console.log(
      `  ratio first view complete / floor: ${(complete / floor).toFixed(2)}   (goal ≤ 2)`,
    );
  }
} finally {
  await app.quit();
}
