import { describe, expect, it } from "vitest";
import { SpectrogramWorkerPool, type SpectrogramWorkerPort } from "./spectrogram-worker-pool";
import type { SpectrogramRequest, SpectrogramResponse } from "../workers/spectrogram-protocol";
import type { SpectrogramResult } from "../spectral/spectrogram-frames";

class FakeWorker implements SpectrogramWorkerPort {
  readonly posted: { request: SpectrogramRequest; transfer: Transferable[] }[] = [];
  failPosting = false;
  private respond: (response: SpectrogramResponse) => void = () => undefined;
  private error: (error: Error) => void = () => undefined;

  post(request: SpectrogramRequest, transfer: Transferable[]): void {
    if (this.failPosting) throw new Error("could not clone");
    this.posted.push({ request, transfer });
  }

  connect(onResponse: (r: SpectrogramResponse) => void, onError: (e: Error) => void): void {
    this.respond = onResponse;
    this.error = onError;
  }

  answer(id: number, spectrogram: SpectrogramResult): void {
    this.respond({ id, spectrogram });
  }

  crash(message: string): void {
    this.error(new Error(message));
  }

  ids(): number[] {
    return this.posted.map((p) => p.request.id);
  }
}

function spectrogram(startSample: number): SpectrogramResult {
  return { frames: [], hopSize: 1, fftSize: 8, startSample };
}

function request(samples = new Float32Array(4)): Omit<SpectrogramRequest, "id"> {
  return {
    samples,
    segmentStartSample: 0,
    startSample: 0,
    endSample: 4,
    fftSize: 8,
    overlap: 0,
    windowKind: "hann",
  };
}

describe("SpectrogramWorkerPool", () => {
  it("numbers requests from 0 and sends each to the least busy worker, the first on a tie", async () => {
    const workers = [new FakeWorker(), new FakeWorker()];
    const pool = new SpectrogramWorkerPool(workers);
    const samples = new Float32Array(16);
    const first = pool.postRequest(request(samples), [samples.buffer]);
    void pool.postRequest(request(), []);
    void pool.postRequest(request(), []);
    expect(workers[0].ids()).toEqual([0, 2]);
    expect(workers[1].ids()).toEqual([1]);
    expect(workers[0].posted[0].transfer).toEqual([samples.buffer]);
    expect(workers[0].posted[0].request.samples).toBe(samples);

    workers[0].answer(0, spectrogram(5));
    expect(await first).toEqual(spectrogram(5));
    // Worker 0 now has one pending, like worker 1: the tie goes to worker 0.
    void pool.postRequest(request(), []);
    expect(workers[0].ids()).toEqual([0, 2, 3]);
  });

  it("matches replies by id in any order and ignores unknown ids", async () => {
    const worker = new FakeWorker();
    const pool = new SpectrogramWorkerPool([worker]);
    const a = pool.postRequest(request(), []);
    const b = pool.postRequest(request(), []);
    worker.answer(1, spectrogram(1));
    worker.answer(7, spectrogram(7));
    worker.answer(0, spectrogram(0));
    worker.answer(0, spectrogram(99));
    expect((await a).startSample).toBe(0);
    expect((await b).startSample).toBe(1);
  });

  it("rejects everything pending on a failed worker only, and keeps using it", async () => {
    const workers = [new FakeWorker(), new FakeWorker()];
    const pool = new SpectrogramWorkerPool(workers);
    const posted = [0, 1, 2, 3].map(() => pool.postRequest(request(), []));
    expect(workers[0].ids()).toEqual([0, 2]);
    workers[0].crash("out of memory");
    await expect(posted[0]).rejects.toThrow("out of memory");
    await expect(posted[2]).rejects.toThrow("out of memory");
    workers[1].answer(3, spectrogram(3));
    workers[1].answer(1, spectrogram(1));
    expect((await posted[1]).startSample).toBe(1);
    expect((await posted[3]).startSample).toBe(3);

    const later = pool.postRequest(request(), []);
    expect(workers[0].ids()).toEqual([0, 2, 4]);
    workers[0].answer(4, spectrogram(4));
    expect((await later).startSample).toBe(4);
  });

  it("rejects a request that cannot be posted without counting it as pending", async () => {
    const workers = [new FakeWorker(), new FakeWorker()];
    const pool = new SpectrogramWorkerPool(workers);
    workers[0].failPosting = true;
    await expect(pool.postRequest(request(), [])).rejects.toThrow("could not clone");
    workers[0].failPosting = false;
    void pool.postRequest(request(), []);
    expect(workers[0].ids()).toEqual([1]);
  });
});
