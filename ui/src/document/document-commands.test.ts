import { afterEach, describe, expect, it, vi } from "vitest";
import { CommandError, isDialogCancelled } from "../platform/invoke";
import type { ShellBridge } from "../platform/shell-bridge";
import { coreDocumentCommands } from "./document-commands";

/** A bridge that records each call and answers from `answer`. */
function installBridge(answer: (command: string, args: Record<string, unknown>) => unknown) {
  const calls: [string, Record<string, unknown>][] = [];
  const bridge: ShellBridge = {
    invoke: async (command, args) => {
      calls.push([command, args]);
      return answer(command, args);
    },
    shell: async () => null,
    listen: () => 0,
    unlisten: () => undefined,
    emit: async () => null,
  };
  vi.stubGlobal("window", { __veloran: bridge });
  return calls;
}

/** A "VLR1" answer of `frames` frames per channel, channel c frame f holding c + f / 10. */
function rangeAnswer(channels: number, start: number, frames: number): ArrayBuffer {
  const buffer = new ArrayBuffer(32 + channels * frames * 4);
  const view = new DataView(buffer);
  [0x56, 0x4c, 0x52, 0x31].forEach((byte, i) => view.setUint8(i, byte));
  view.setUint32(4, 32, true);
  view.setUint32(8, channels, true);
  view.setUint32(12, 8000, true);
  view.setUint32(16, start, true);
  view.setUint32(24, frames, true);
  for (let c = 0; c < channels; c += 1) {
    for (let f = 0; f < frames; f += 1)
      view.setFloat32(32 + 4 * (c * frames + f), c + f / 10, true);
  }
  return buffer;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("coreDocumentCommands", () => {
  it("sends each command under its name with its arguments", async () => {
    const calls = installBridge((command) =>
      command === "append_audio_save_frames" ? { asStored: false } : null,
    );
    const commands = coreDocumentCommands();
    const bytes = new Uint8Array([82, 73, 70, 70]);
    await commands.selectAudioFile();
    await commands.readWavMetadata("/a.wav");
    await commands.saveAudioFile(null, bytes, false, "/rec/a.wav");
    await commands.listSiblingAudioFiles("/a.wav");
    await expect(
      commands.appendAudioSaveFrames(
        "save-1",
        { path: "/rec/a.wav", startSample: 10, sampleCount: 20 },
        { audioFormat: 3, bitsPerSample: 64, channels: 2 },
      ),
    ).resolves.toEqual({ asStored: false });
    await commands.getFileProperties("/a.wav");
    expect(calls).toEqual([
      ["select_audio_file", {}],
      ["read_wav_metadata", { path: "/a.wav" }],
      ["save_audio_file", { path: null, bytes, saveAs: false, keepChunksFrom: "/rec/a.wav" }],
      ["list_sibling_audio_files", { path: "/a.wav" }],
      [
        "append_audio_save_frames",
        {
          token: "save-1",
          path: "/rec/a.wav",
          startSample: 10,
          sampleCount: 20,
          audioFormat: 3,
          bitsPerSample: 64,
          channels: 2,
        },
      ],
      ["get_file_properties", { path: "/a.wav" }],
    ]);
    // The bytes go as the typed array itself, which the bridge sends raw.
    expect(calls[2][1].bytes).toBe(bytes);
  });

  it("decodes a range answer into channels", async () => {
    const calls = installBridge(() => rangeAnswer(2, 100, 3));
    const block = await coreDocumentCommands().readWavSampleRange("/a.wav", 100, 3);
    expect(calls).toEqual([
      ["read_wav_sample_range_f32", { path: "/a.wav", startSample: 100, sampleCount: 3 }],
    ]);
    expect(block.startSample).toBe(100);
    expect(block.sampleCount).toBe(3);
    expect(block.channels.map((channel) => Array.from(channel))).toEqual([
      [0, 0.1, 0.2].map(Math.fround),
      [1, 1.1, 1.2].map(Math.fround),
    ]);
  });

  it("hands over a whole file's bytes", async () => {
    installBridge(() => new Uint8Array([1, 2, 3]).buffer);
    await expect(coreDocumentCommands().readAudioFile("/a.wav")).resolves.toEqual(
      new Uint8Array([1, 2, 3]),
    );
  });

  it("passes on the core's error text, recognising a cancelled dialog", async () => {
    installBridge((command) => {
      throw new Error(command === "save_audio_file" ? "dialog-cancelled" : "Input/output error");
    });
    const commands = coreDocumentCommands();
    const cancelled = await commands
      .saveAudioFile("/a.wav", new Uint8Array(), true)
      .catch((e) => e);
    expect(isDialogCancelled(cancelled)).toBe(true);
    await expect(commands.readWavMetadata("/a.wav")).rejects.toEqual(
      new CommandError("read_wav_metadata", "Input/output error"),
    );
  });
});
