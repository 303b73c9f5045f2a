// The fake desktop portal on the tests' session bus: it answers the file dialogs from a queue
// and logs every call it received.
import { spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { pathToFileURL } from "node:url";

const portalScript = path.resolve(import.meta.dirname, "../fake-portal/fake_portal.py");

export class FakePortal {
  // `folder` holds the queue and the log.
  static async start(folder) {
    const queue = path.join(folder, "portal-queue.json");
    const log = path.join(folder, "portal-log.jsonl");
    const child = spawn("/usr/bin/python3", [portalScript, "--queue", queue, "--log", log], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    for (let attempt = 0; attempt < 100 && !output.includes("ready"); attempt += 1) {
      if (child.exitCode !== null) break;
      await sleep(100);
    }
    if (!output.includes("ready")) {
      child.kill();
      throw new Error(`the fake portal did not start: ${output}`);
    }
    return new FakePortal(child, queue, log);
  }

  constructor(child, queue, log) {
    this.child = child;
    this.queue = queue;
    this.log = log;
  }

  answer(...entries) {
    writeFileSync(this.queue, JSON.stringify(entries));
  }

  calls() {
    let text = "";
    try {
      text = readFileSync(this.log, "utf8");
    } catch {
      return [];
    }
    return text
      .split("\n")
      .filter((line) => line !== "")
      .map((line) => JSON.parse(line));
  }

  async stop() {
    if (this.child.exitCode !== null) return;
    const exited = new Promise((resolve) => this.child.once("exit", resolve));
    this.child.kill("SIGTERM");
    await exited;
  }
}

export function fileUri(file) {
  return pathToFileURL(file).href;
}
