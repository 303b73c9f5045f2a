import { describe, expect, it } from "vitest";
import type { FilterRequest, FilterResponse } from "../../workers/filter-protocol";
import { designFilter, runSections } from "./audio-filter";
import { WORKER_THRESHOLD_SAMPLES, createFilterRunner } from "./filter-runner";

/** A worker stand-in that answers with the worker's own arithmetic, or fails when told. */
class WorkerDouble {
  onmessage: ((event: MessageEvent<FilterResponse>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  readonly requests: FilterRequest[] = [];
  terminated = false;
  constructor(private readonly fail: boolean) {}
  postMessage(request: FilterRequest): void {
    this.requests.push(request);
    queueMicrotask(() => {
      if (this.fail) {
        this.onerror?.({ message: "worker crashed" } as ErrorEvent);
        return;
      }
      const channels = request.channels.map((c) => runSections(request.sections, c));
      this.onmessage?.({ data: { id: request.id, channels } } as MessageEvent<FilterResponse>);
    });
  }
  terminate(): void {
    this.terminated = true;
  }
}

const sections = designFilter(
  { kind: "highpass", family: "butterworth", order: 2, frequency: 1000 },
  48000,
);
const signal = (n: number) => Float32Array.from({ length: n }, (_, i) => Math.sin(i / 3));

/** Index of the first differing sample, −1 when none (a deep equality on 500,000 is slow). */
function firstDifference(a: Float32Array, b: Float32Array): number {
  if (a.length !== b.length) return 0;
  return a.findIndex((value, i) => !Object.is(value, b[i]));
}

describe("createFilterRunner", () => {
  it("runs short jobs here and long ones in the worker, with the same samples", async () => {
    const workers: WorkerDouble[] = [];
    const run = createFilterRunner(() => {
      const worker = new WorkerDouble(false);
      workers.push(worker);
      return worker as unknown as Worker;
    });
    const short = signal(1000);
    expect(await run(sections, [short.slice()])).toEqual([runSections(sections, short)]);
    expect(workers).toHaveLength(0);
    const long = signal(WORKER_THRESHOLD_SAMPLES + 1);
    const [filtered] = await run(sections, [long.slice()]);
    expect(firstDifference(filtered, runSections(sections, long))).toBe(-1);
    expect(workers[0].requests).toHaveLength(1);
  });

  it("rejects the pending job when the worker fails, and starts a new worker next time", async () => {
    let failing = true;
    const workers: WorkerDouble[] = [];
    const run = createFilterRunner(() => {
      const worker = new WorkerDouble(failing);
      workers.push(worker);
      return worker as unknown as Worker;
    });
    const long = signal(WORKER_THRESHOLD_SAMPLES + 1);
    await expect(run(sections, [long.slice()])).rejects.toThrow("worker crashed");
    expect(workers[0].terminated).toBe(true);
    failing = false;
    await expect(run(sections, [long.slice()])).resolves.toHaveLength(1);
    expect(workers).toHaveLength(2);
  });
});
