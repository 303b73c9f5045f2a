// Start-up time: from the process's start to the first paint of its page, for veloran and,
// as the anchor, WebKitGTK's own MiniBrowser showing a static page. Both are started by
// WebKitWebDriver; the paint time comes from the page's own paint timing (or the first
// animation frame after load where paint timing is missing), the process start from /proc.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { Driver } from "../../tests/e2e/webdriver.mjs";

const runs = Number(process.env.STARTUP_RUNS ?? 7);
const veloran = process.argv[2];

const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim());
const bootSeconds = Number(/btime (\d+)/.exec(readFileSync("/proc/stat", "utf8"))[1]);

function processStartEpochMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const startTicks = Number(fields[19]);
  return (bootSeconds + startTicks / ticksPerSecond) * 1000;
}

function newestPid(name) {
  return execFileSync("pgrep", ["-n", "-x", name.slice(0, 15)])
    .toString()
    .trim();
}

// The first frame painted with visible text: polled frame by frame, then one more frame so the
// text has reached the screen. Paint timing entries are not reported by this engine.
const firstPaintScript = `
  const done = arguments[arguments.length - 1];
  const hasText = () => document.body && document.body.textContent.trim().length > 0;
  const check = () => {
    if (hasText()) requestAnimationFrame(() => done(performance.timeOrigin + performance.now()));
    else requestAnimationFrame(check);
  };
  check();`;
const navigationStartScript = "return performance.timeOrigin;";

async function measure(binary, args, processName, env) {
  const samples = [];
  const shellShares = [];
  for (let run = 0; run < runs; run += 1) {
    const home = mkdtempSync(path.join(tmpdir(), "veloran-bench-"));
    Object.assign(process.env, {
      XDG_DATA_HOME: path.join(home, "data"),
      XDG_CACHE_HOME: path.join(home, "cache"),
      ...env,
    });
    const driver = await Driver.start();
    const session = await driver.newSession(binary, args);
    const pid = newestPid(processName);
    const paintedAt = await session.executeAsync(firstPaintScript);
    const startedAt = processStartEpochMs(pid);
    samples.push(paintedAt - startedAt);
    shellShares.push((await session.execute(navigationStartScript)) - startedAt);
    console.error(`${processName} run ${run + 1}: ${samples.at(-1).toFixed(0)} ms`);
    await session.close();
    driver.stop();
  }
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  return { total: median(samples), toNavigation: median(shellShares) };
}

const ours = await measure(veloran, [], "veloran", { VELORAN_AUTOMATION: "1" });
console.log(
  `veloran: process start to first paint, median of ${runs}: ${ours.total.toFixed(0)} ms`,
);
console.log(`  of which process start to navigation start: ${ours.toNavigation.toFixed(0)} ms`);
