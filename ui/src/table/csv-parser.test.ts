import { describe, expect, it } from "vitest";
import { DEFAULT_IMPORT_OPTIONS, parseCsv } from "./csv";
import {
  answerCsvRequest,
  csvParser,
  WORKER_THRESHOLD,
  type CsvWorkerReply,
  type CsvWorkerRequest,
  type WorkerLike,
} from "./csv-parser";

// Test double of the parsing worker: answers on the next task as the real worker does, or fails
// like a worker that could not start.
class FakeCsvWorker implements WorkerLike {
  onmessage: ((event: MessageEvent<CsvWorkerReply>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  terminated = false;
  constructor(private readonly fails: boolean) {}
  postMessage(request: CsvWorkerRequest): void {
    setTimeout(() => {
      if (this.fails) {
        this.onerror?.({ message: "worker script failed" } as ErrorEvent);
        return;
      }
      const { reply } = answerCsvRequest(request);
      this.onmessage?.({ data: reply } as MessageEvent<CsvWorkerReply>);
    }, 0);
  }
  terminate(): void {
    this.terminated = true;
  }
}

describe("csvParser", () => {
  // Quoted fields, a byte-order mark and short records, so offsets and decoded texts both cross.
  const large = `\uFEFFa;"b;c"\r\n${"0123456789;abcdefghij\n".repeat(WORKER_THRESHOLD / 20)}"say ""hi""";x"y\nz"\n\nlast\n`;

  it("parses small texts at once and large ones in a worker, with the same result", async () => {
    const workers: FakeCsvWorker[] = [];
    const parse = csvParser(() => {
      const worker = new FakeCsvWorker(false);
      workers.push(worker);
      return worker;
    });
    expect(await parse("a;b\n1;2", DEFAULT_IMPORT_OPTIONS, "C{index}")).toEqual({
      headers: ["a", "b"],
      rows: [["1", "2"]],
    });
    expect(workers).toHaveLength(0);
    const noHeader = { ...DEFAULT_IMPORT_OPTIONS, firstRowHeader: false };
    const table = await parse(large, noHeader, "C{index}");
    // Compared as JSON: a deep comparison of 50,000 rows takes seconds.
    expect(JSON.stringify(table)).toBe(
      JSON.stringify(parseCsv(large, noHeader, (index) => `C${index}`)),
    );
    expect(table.headers).toEqual(["C1", "C2"]);
    expect(table.rows[0]).toEqual(["a", "b;c"]);
    expect(table.rows.slice(-3)).toEqual([
      ['say "hi"', "xy\nz"],
      ["", ""],
      ["last", ""],
    ]);
    expect(workers).toHaveLength(1);
    expect(workers[0].terminated).toBe(true);
  });

  it("rejects when the worker fails", async () => {
    const parse = csvParser(() => new FakeCsvWorker(true));
    await expect(parse(large, DEFAULT_IMPORT_OPTIONS, "C{index}")).rejects.toThrow(
      "worker script failed",
    );
  });
});
