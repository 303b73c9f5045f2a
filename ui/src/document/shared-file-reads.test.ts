import { describe, expect, it } from "vitest";
import type { SampleBlock } from "./sample-block";
import { SharedFileReads } from "./shared-file-reads";

/** A file whose frame i holds i (channel 0) and -i (channel 1), answered when the test says. */
function slowFile() {
  const reads: { path: string; start: number; count: number; answer: () => void }[] = [];
  const readFile = (path: string, start: number, count: number) =>
    new Promise<SampleBlock>((resolve) => {
      const ramp = Float32Array.from({ length: count }, (_, i) => start + i);
      reads.push({
        path,
        start,
        count,
        answer: () =>
          resolve({
            channels: [ramp, ramp.map((value) => -value)],
            startSample: start,
            sampleCount: count,
            duration: count / 10,
          }),
      });
    });
  return { reads, shared: new SharedFileReads(readFile) };
}

const frames = (block: SampleBlock) => block.channels.map((channel) => Array.from(channel));

describe("SharedFileReads", () => {
  it.each<[string, [number, number], [number, number][]]>([
    ["inside a read in flight waits for it", [12, 5], []],
    ["reaching past it reads only the rest", [15, 10], [[20, 5]]],
    ["reaching before it reads only the head", [6, 6], [[6, 4]]],
    [
      "spanning it reads both sides",
      [5, 20],
      [
        [5, 5],
        [20, 5],
      ],
    ],
  ])("a range %s", async (_label, [start, count], newReads) => {
    const { reads, shared } = slowFile();
    const first = shared.read("/a.wav", 10, 10);
    const second = shared.read("/a.wav", start, count);
    expect(reads.slice(1).map((read) => [read.start, read.count])).toEqual(newReads);
    for (const read of reads) read.answer();
    const block = await second;
    const expected = Array.from({ length: count }, (_, i) => start + i);
    expect(frames(block)).toEqual([expected, expected.map((value) => -value)]);
    expect(block).toMatchObject({ startSample: start, sampleCount: count, duration: count / 10 });
    expect(frames(await first)[0]).toEqual(Array.from({ length: 10 }, (_, i) => 10 + i));
  });

  it("reads again once the read has been answered, and never shares across files", async () => {
    const { reads, shared } = slowFile();
    const first = shared.read("/a.wav", 0, 10);
    void shared.read("/b.wav", 0, 10);
    reads[0].answer();
    await first;
    void shared.read("/a.wav", 0, 10);
    expect(reads.map((read) => [read.path, read.start])).toEqual([
      ["/a.wav", 0],
      ["/b.wav", 0],
      ["/a.wav", 0],
    ]);
  });

  it("passes a failed read on to every range waiting for it, and forgets it", async () => {
    const failure = new Error("No such file or directory (os error 2)");
    let calls = 0;
    const shared = new SharedFileReads(() => {
      calls += 1;
      return Promise.reject(failure);
    });
    const settled = await Promise.allSettled([
      shared.read("/a.wav", 0, 10),
      shared.read("/a.wav", 2, 4),
    ]);
    expect(settled).toEqual([
      { status: "rejected", reason: failure },
      { status: "rejected", reason: failure },
    ]);
    await expect(shared.read("/a.wav", 0, 10)).rejects.toBe(failure);
    expect(calls).toBe(2);
  });
});
