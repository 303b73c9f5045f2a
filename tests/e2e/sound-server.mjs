// A private PulseAudio daemon with a null sink for one test file, and recordings of that sink's
// monitor, so tests measure the sound the application really played. Nothing of the machine's
// own sound setup is touched: the daemon's home, runtime and configuration folders are private.
import { execFileSync, spawn } from "node:child_process";
import {
  closeSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  readFileSync,
  rmSync,
  statSync,
} from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

export const CAPTURE_RATE = 48000;

async function waitFor(check, what, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

export class SoundServer {
  static async start() {
    const folder = mkdtempSync(path.join(tmpdir(), "veloran-sound-"));
    const env = { ...process.env };
    for (const name of ["HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"]) {
      env[name] = path.join(folder, name.toLowerCase());
      mkdirSync(env[name], { mode: 0o700 });
    }
    const socket = path.join(folder, "native");
    delete env.PULSE_SERVER;
    const daemon = spawn(
      "pulseaudio",
      [
        "--daemonize=no",
        "--system=no",
        "-n",
        "--exit-idle-time=-1",
        "--realtime=no",
        "--use-pid-file=no",
        `--load=module-null-sink sink_name=capture rate=${CAPTURE_RATE} channels=2 norewinds=1`,
        `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`,
      ],
      { env, stdio: ["ignore", "ignore", "pipe"] },
    );
    let errors = "";
    daemon.stderr.on("data", (chunk) => (errors += chunk));
    const server = new SoundServer(folder, daemon, { ...env, PULSE_SERVER: `unix:${socket}` });
    await waitFor(() => {
      if (daemon.exitCode !== null) throw new Error(`pulseaudio ended: ${errors}`);
      try {
        execFileSync("pactl", ["info"], { env: server.env, stdio: "ignore" });
        return true;
      } catch {
        return false;
      }
    }, "the sound server");
    return server;
  }

  constructor(folder, daemon, env) {
    this.folder = folder;
    this.daemon = daemon;
    this.env = env;
    this.recordings = 0;
  }

  /** The address the application is pointed at. */
  get address() {
    return this.env.PULSE_SERVER;
  }

  /** Starts recording the sink's monitor as 32-bit floats at 48 kHz, mono unless asked for two
   *  channels (then interleaved, left first). */
  record({ channels = 1 } = {}) {
    const file = path.join(this.folder, `capture-${this.recordings++}.f32`);
    const fd = openSync(file, "w");
    const child = spawn(
      "parec",
      [
        "-d",
        "capture.monitor",
        "--format=float32le",
        `--rate=${CAPTURE_RATE}`,
        `--channels=${channels}`,
        "--latency-msec=20",
      ],
      { env: this.env, stdio: ["ignore", fd, "ignore"] },
    );
    closeSync(fd);
    return new Recording(file, child, channels);
  }

  async stop() {
    if (this.daemon.exitCode === null) {
      const ended = new Promise((resolve) => this.daemon.once("exit", resolve));
      this.daemon.kill("SIGTERM");
      await ended;
    }
    rmSync(this.folder, { recursive: true, force: true });
  }
}

export class Recording {
  constructor(file, child, channels) {
    this.file = file;
    this.child = child;
    this.channels = channels;
  }

  seconds() {
    try {
      return statSync(this.file).size / 4 / this.channels / CAPTURE_RATE;
    } catch {
      return 0;
    }
  }

  /** The samples recorded so far, interleaved when there are two channels. */
  samples() {
    const bytes = readFileSync(this.file);
    return new Float32Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 4));
  }

  /** Waits until `accept` holds for the recording so far; `what` names it in a timeout. */
  async waitUntil(accept, what, timeoutMs = 30000) {
    await waitFor(() => accept(this), what, timeoutMs);
  }

  async stop() {
    if (this.child.exitCode === null) {
      const ended = new Promise((resolve) => this.child.once("exit", resolve));
      this.child.kill("SIGTERM");
      await ended;
    }
    return this.samples();
  }
}
