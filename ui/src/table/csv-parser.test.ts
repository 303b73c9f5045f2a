import { describe, expect, it } from "vitest";
import { DEFAULT_IMPORT_OPTIONS, parseCsv } from "./csv";
import {
  csvParser,
  WORKER_THRESHOLD,
  type CsvWorkerReply,
  type CsvWorkerRequest,
  type WorkerLike,
} from "./csv-parser";

// Test double of the parsing worker: answers on the next task, or fails like a worker that
// could not start.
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
      const table = parseCsv(request.text, request.options, (i) => `C${i}`);
      this.onmessage?.({ data: { id: request.id, table } } as MessageEvent<CsvWorkerReply>);
    }, 0);
  }
  terminate(): void {
    this.terminated = true;
  }
}

describe("csvParser", () => {
  const large = `a;b\n${"1;2\n".repeat(WORKER_THRESHOLD / 4)}`;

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
    const table = await parse(large, DEFAULT_IMPORT_OPTIONS, "C{index}");
    expect(table.rows).toHaveLength(WORKER_THRESHOLD / 4);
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
