import { describe, expect, it } from "vitest";
import { droppedWavFile } from "./dropped-files";

describe("droppedWavFile", () => {
  it.each<[string, string[], { name: string; path: string } | null]>([
    ["a single WAV", ["/data/night/a.wav"], { name: "a.wav", path: "/data/night/a.wav" }],
    [
      "the first WAV after other files",
      ["/d/notes.txt", "/d/B.WAV", "/d/c.wav"],
      { name: "B.WAV", path: "/d/B.WAV" },
    ],
    ["a path with backslashes", ["C:\\rec\\x.Wav"], { name: "x.Wav", path: "C:\\rec\\x.Wav" }],
    ["a folder", ["/data/night"], null],
    ["only other files", ["/d/a.mp3", "/d/a.wav.txt"], null],
    ["nothing", [], null],
  ])("%s", (_name, paths, expected) => {
    const node = droppedWavFile(paths);
    expect(node).toEqual(expected === null ? null : { ...expected, kind: "file", children: [] });
  });
});
