import { describe, expect, it, vi } from "vitest";
import type { AudioNode } from "../../document/document-commands";
import { followLaunchRequests, readLaunchRequests } from "./launch-requests";

const file = (path: string): AudioNode => ({
  name: path.split("/").pop() ?? path,
  path,
  kind: "file",
  children: [],
});
const folder = (path: string, children: AudioNode[] = []): AudioNode => ({
  name: path.split("/").pop() ?? path,
  path,
  kind: "directory",
  children,
});

describe("readLaunchRequests", () => {
  it("keeps well-formed requests in order and leaves out the rest", () => {
    const tree = folder("/data/night", [file("/data/night/a.wav")]);
    expect(
      readLaunchRequests([
        { kind: "file", file: file("/data/a.wav") },
        { kind: "directory", tree },
        { kind: "file", file: folder("/data/night") },
        { kind: "directory", tree: file("/data/a.wav") },
        { kind: "file" },
        { kind: "other", file: file("/x.wav") },
        null,
        "/data/b.wav",
      ]),
    ).toEqual([
      { kind: "file", file: file("/data/a.wav") },
      { kind: "directory", tree },
    ]);
    expect(readLaunchRequests(null)).toEqual([]);
  });
});

// A queue like the core's: requests wait until taken, and a notice says more are ready.
function fakeSource() {
  const queued: unknown[] = [];
  let notify: (() => void) | null = null;
  let failNext = false;
  return {
    queue(...requests: unknown[]) {
      queued.push(...requests);
      notify?.();
    },
    failNextTake() {
      failNext = true;
    },
    source: {
      take: async () => {
        if (failNext) {
          failNext = false;
          throw new Error("bridge gone");
        }
        return queued.splice(0);
      },
      onNotice: (handler: () => void) => {
        notify = handler;
        return () => (notify = null);
      },
    },
  };
}

function recordingTarget() {
  const done: string[] = [];
  return {
    done,
    target: {
      openFile: (node: AudioNode) => done.push(`open ${node.path}`),
      showDirectory: async (tree: AudioNode) => {
        await Promise.resolve();
        done.push(`show ${tree.path}`);
      },
    },
  };
}

describe("followLaunchRequests", () => {
  it("carries out requests queued before it listened, then each batch a notice announces", async () => {
    const { queue, source } = fakeSource();
    const { done, target } = recordingTarget();
    queue(
      { kind: "directory", tree: folder("/data/night") },
      { kind: "file", file: file("/a.wav") },
    );
    const stop = followLaunchRequests(source, target);
    await vi.waitFor(() => expect(done).toHaveLength(2));
    queue({ kind: "file", file: file("/b.wav") });
    await vi.waitFor(() => expect(done).toHaveLength(3));
    expect(done).toEqual(["show /data/night", "open /a.wav", "open /b.wav"]);

    stop();
    queue({ kind: "file", file: file("/c.wav") });
    await Promise.resolve();
    expect(done).toHaveLength(3);
  });

  it("goes on after a failed take", async () => {
    const { queue, failNextTake, source } = fakeSource();
    const { done, target } = recordingTarget();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    failNextTake();
    followLaunchRequests(source, target);
    await vi.waitFor(() =>
      expect(error).toHaveBeenCalledWith(
        "Unable to open the files given at launch.",
        expect.any(Error),
      ),
    );
    queue({ kind: "file", file: file("/a.wav") });
    await vi.waitFor(() => expect(done).toEqual(["open /a.wav"]));
    error.mockRestore();
  });
});
