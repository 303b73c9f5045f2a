// What the web-view benchmarks share: starting the real executable through the end-to-end
// harness, the recordings they open, opening a file in the main window, waiting for the graphs
// to go quiet, statistics, and the resident memory of the process tree read from /proc.
import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  renameSync,
  statSync,
  statfsSync,
} from "node:fs";
import { loadavg } from "node:os";
import path from "node:path";
import { inPage, launch, newDataHome } from "../../tests/e2e/app.mjs";

export { inPage };

const root = path.resolve(import.meta.dirname, "../..");
export const outDir = path.join(root, "bench/out");

/** Starts veloran with an empty data folder; `pid` is the veloran process, found through it. */
export async function startApp(binary) {
  process.env.VELORAN_BIN = binary;
  const dataHome = newDataHome();
  const app = await launch({ dataHome });
  const marker = `XDG_DATA_HOME=${path.join(dataHome, "data")}`;
  const pid = readdirSync("/proc").find((entry) => {
    if (!/^\d+$/.test(entry)) return false;
    try {
      return (
        readFileSync(`/proc/${entry}/comm`, "utf8").trim() === "veloran" &&
        readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").includes(marker)
      );
    } catch {
      return false;
    }
  });
  if (pid === undefined) throw new Error("the veloran process was not found");
  return { ...app, pid: Number(pid) };
}

/** Runs `body` in the page and answers its value, throwing the page's error. */
export async function run(session, body, ...args) {
  const answer = await inPage(session, body, ...args);
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

function descendants(pid) {
  const found = [pid];
  for (const tid of safeList(`/proc/${pid}/task`)) {
    const text = safeRead(`/proc/${pid}/task/${tid}/children`);
    for (const child of text.split(" ").filter(Boolean)) found.push(...descendants(Number(child)));
  }
  return found;
}

function safeList(folder) {
  try {
    return readdirSync(folder);
  } catch {
    return [];
  }
}

function safeRead(file) {
  try {
    return readFileSync(file, "utf8");
  } catch {
    return "";
  }
}

/**
 * A /proc stat line as its command name and the fields from the state on, or null. The name is
 * cut at the last parenthesis, since a thread's name may hold spaces and parentheses itself.
 */
function parseStat(text) {
  const close = text.lastIndexOf(")");
  if (close < 0) return null;
  return {
    name: text.slice(text.indexOf("(") + 1, close),
    fields: text.slice(close + 2).split(" "),
  };
}

/**
 * CPU ticks (user and system) of every thread under `pid` and its descendants, keyed by
 * "process/thread" names; threads of one name in one process are summed.
 */
export function threadTicks(pid) {
  const ticks = new Map();
  for (const each of descendants(pid)) {
    const processName = safeRead(`/proc/${each}/comm`).trim();
    for (const tid of safeList(`/proc/${each}/task`)) {
      const stat = parseStat(safeRead(`/proc/${each}/task/${tid}/stat`));
      if (stat === null) continue;
      // utime and stime are the 12th and 13th fields from the state on.
      const key = `${processName}/${stat.name}`;
      ticks.set(key, (ticks.get(key) ?? 0) + Number(stat.fields[11]) + Number(stat.fields[12]));
    }
  }
  return ticks;
}

/** The threads that used the most ticks between two readings of `threadTicks`, busiest first. */
export function busiestThreads(before, after, count) {
  return [...after]
    .map(([name, ticks]) => ({ name, ticks: ticks - (before.get(name) ?? 0) }))
    .filter((entry) => entry.ticks > 0)
    .sort((a, b) => b.ticks - a.ticks)
    .slice(0, count);
}

/** Resident memory of the process and every descendant (the web, network and GPU processes). */
export function residentMemory(pid) {
  const parts = descendants(pid).map((each) => {
    const status = safeRead(`/proc/${each}/status`);
    return {
      name: /^Name:\s+(.*)$/m.exec(status)?.[1] ?? String(each),
      kib: Number(/^VmRSS:\s+(\d+) kB$/m.exec(status)?.[1] ?? 0),
    };
  });
  return { totalKiB: parts.reduce((sum, part) => sum + part.kib, 0), parts };
}

/**
 * What the web processes under `pid` have spent so far: minor page faults, and the CPU time and
 * the time runnable but waiting for a CPU of all their threads, in milliseconds. On a loaded
 * machine the waiting shows how much of a figure is the scheduler's rather than the work's.
 */
export function webProcessCounters(pid) {
  const totals = { faults: 0, cpuMs: 0, waitMs: 0 };
  for (const each of descendants(pid)) {
    if (!/^Name:\s+WebKitWebProces/m.test(safeRead(`/proc/${each}/status`))) continue;
    // Minor faults are the 8th field from the state on.
    totals.faults += Number(parseStat(safeRead(`/proc/${each}/stat`))?.fields[7] ?? 0);
    for (const thread of safeList(`/proc/${each}/task`)) {
      const [run = 0, wait = 0] = safeRead(`/proc/${each}/task/${thread}/schedstat`)
        .split(" ")
        .map(Number);
      totals.cpuMs += run / 1e6;
      totals.waitMs += wait / 1e6;
    }
  }
  return totals;
}

/**
 * Proportional memory (PSS) of the same process tree: pages shared between the web processes
 * count once in all, so the sum is what the tree really costs the machine.
 */
export function proportionalMemory(pid) {
  const parts = descendants(pid).map((each) => ({
    name: /^Name:\s+(.*)$/m.exec(safeRead(`/proc/${each}/status`))?.[1] ?? String(each),
    kib: Number(/^Pss:\s+(\d+) kB$/m.exec(safeRead(`/proc/${each}/smaps_rollup`))?.[1] ?? 0),
  }));
  return { totalKiB: parts.reduce((sum, part) => sum + part.kib, 0), parts };
}

export function formatMemory({ totalKiB, parts }) {
  const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;
  return `${mib(totalKiB)} (${parts.map((part) => `${part.name} ${mib(part.kib)}`).join(", ")})`;
}

/** Opens a file in the main window without waiting for anything. */
export function openScript(pathVariable) {
  return `window.__veloranAutomation.frame.document.openFile({
            name: ${pathVariable}.split('/').pop(), path: ${pathVariable}, kind: 'file', children: [] });`;
}

/**
 * Closes the document and waits for the graphs to go quiet. A redraw of the previous document
 * while the next one's header is being read would otherwise raise the first-tile flag early.
 */
export async function closeDocument(session) {
  await run(session, "window.__veloranAutomation.frame.document.clearDocument();");
  await waitForQuiet(session, 300);
}

/** Opens a file and waits until its first tile is drawn. */
export async function openAndDraw(session, file) {
  await closeDocument(session);
  await run(
    session,
    `const frame = window.__veloranAutomation.frame;
     ${openScript("args[0]")}
     await new Promise((resolve, reject) => {
       const started = Date.now();
       const check = () => {
         const state = frame.getSnapshot();
         if (frame.document.store.getSnapshot().activeFile?.path === args[0] && state.firstTileDrawn) resolve();
         else if (state.errorText) reject(new Error(state.errorText));
         else if (Date.now() - started > 60000) reject(new Error('no first tile for ' + args[0]));
         else setTimeout(check, 20);
       };
       check();
     });`,
    file,
  );
}

/**
 * Wraps the document's range reader to count the reads in flight and the reads of tile-sized
 * ranges (below one full read: the planner's, not the preview's or the window's).
 */
export function trackReads(session) {
  return run(
    session,
    `const commands = window.__veloranAutomation.frame.document.commands;
     if (commands.benchRead === undefined) {
       commands.benchRead = commands.readWavSampleRange;
       commands.benchPending = 0;
       commands.readWavSampleRange = async (path, start, count) => {
         commands.benchPending += 1;
         if (count < 2000000) commands.benchTileReads.push([start, count]);
         try {
           return await commands.benchRead(path, start, count);
         } finally {
           commands.benchPending -= 1;
         }
       };
     }
     commands.benchTileReads = [];`,
  );
}

/** The [start, count] of the tile-sized reads since `trackReads` was last called. */
export function tileReads(session) {
  return run(session, "return window.__veloranAutomation.frame.document.commands.benchTileReads;");
}

/**
 * Waits until no graph redraw has been recorded for `quietMs` and, once `trackReads` has been
 * called, no range read is in flight.
 */
export function waitForQuiet(session, quietMs = 500) {
  return run(
    session,
    `const quiet = args[0];
     const commands = window.__veloranAutomation.frame.document.commands;
     await new Promise((resolve) => {
       const check = () => {
         const last = performance.getEntriesByName('veloran:graph-redraw').at(-1);
         const since = performance.now() - (last ? last.startTime + last.duration : 0);
         if (since >= quiet && !(commands.benchPending > 0)) resolve();
         else setTimeout(check, Math.max(10, quiet - since));
       };
       check();
     });`,
    quietMs,
  );
}

export function median(values) {
  return quantile(values, 0.5);
}

/** The value below which a fraction q of the sorted values lie (nearest rank). */
export function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
}

/** A synthetic recording under bench/out/recordings, written once and reused. */
export function recording(name, options, expectedBytes = 0) {
  const folder = path.join(outDir, "recordings");
  mkdirSync(folder, { recursive: true });
  const file = path.join(folder, name);
  if (!existsSync(file)) {
    const disk = statfsSync(folder);
    if (disk.bavail * disk.bsize < expectedBytes + 1024 ** 3) {
      throw new Error(`${name} needs ${expectedBytes} bytes and 1 GiB to spare in ${folder}`);
    }
    if (expectedBytes > 1024 ** 3) console.error(`writing ${file} once (several minutes)`);
    const partial = path.join(folder, `partial-${name}`);
    execFileSync("/usr/bin/python3", [
      path.join(root, "tools/synth/make_recording.py"),
      ...options,
      "--out",
      partial,
    ]);
    renameSync(partial, file);
  }
  return file;
}

/** 2 GiB of 16-bit mono at 384 kHz: 2,796 s of bat calls over noise. */
export function largeRecording() {
  return recording(
    "mono16-384k-2796s.wav",
    [
      "--kind",
      "mixed",
      "--rate",
      "384000",
      "--bits",
      "16",
      "--channels",
      "1",
      "--duration",
      "2796",
    ],
    2796 * 384000 * 2,
  );
}

export function fileSize(file) {
  return statSync(file).size;
}

export function machineLine() {
  return `load average ${loadavg()
    .map((value) => value.toFixed(2))
    .join(" ")} at start`;
}

/** Moves the view by one view duration, as the shift buttons do, and waits for quiet. */
export async function shift(session, direction, quietMs) {
  await run(
    session,
    `const frame = window.__veloranAutomation.frame;
     frame.dispatchViewport({ type: 'shift', direction: args[0],
                              totalDuration: frame.document.store.getSnapshot().duration });`,
    direction,
  );
  await waitForQuiet(session, quietMs);
}
