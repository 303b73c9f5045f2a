import { describe, expect, it } from "vitest";
import { computePowerSpectrum } from "./power-spectrum-estimator";
import {
  PowerSpectrumWorkerClient,
  type PowerSpectrumJob,
  type PowerSpectrumWorkerPort,
} from "./power-spectrum-worker-client";
import type { PowerSpectrumRequest, PowerSpectrumResponse } from "./power-spectrum-types";

/** A test double of a worker that answers only when told to, in any order. */
function fakeWorker() {
  const posted: PowerSpectrumRequest[] = [];
  const transfers: Transferable[][] = [];
  const cancels = { count: 0 };
  let respond: (response: PowerSpectrumResponse) => void = () => undefined;
  let fail: (error: Error) => void = () => undefined;
  const port: PowerSpectrumWorkerPort = {
    post: (message, transfer) => {
      if ("cancel" in message) {
        cancels.count += 1;
        return;
      }
      posted.push(message);
      transfers.push(transfer);
    },
    connect: (onResponse, onError) => {
      respond = onResponse;
      fail = onError;
    },
  };
  return {
    port,
    posted,
    transfers,
    cancels,
    answer: (index: number) => {
      const { id, samples, sampleRate, fftSize, windowKind } = posted[index];
      let response: PowerSpectrumResponse;
      try {
        response = { id, values: computePowerSpectrum(samples, sampleRate, fftSize, windowKind) };
      } catch (error) {
        response = { id, error: (error as Error).message };
      }
      respond(response);
    },
    answerCancelled: (index: number) => respond({ id: posted[index].id, cancelled: true }),
    fail: (error: Error) => fail(error),
  };
}

function job(fftSize: number, value = 0.5): PowerSpectrumJob {
  return {
    samples: new Float32Array(64).fill(value),
    sampleRate: 1000,
    fftSize,
    windowKind: "hann",
  };
}

describe("PowerSpectrumWorkerClient", () => {
  it("matches answers to requests by id, whatever their order, and hands the samples over", async () => {
    const worker = fakeWorker();
    const client = new PowerSpectrumWorkerClient(worker.port);
    const first = client.compute(job(16));
    const second = client.compute(job(32));
    expect(worker.posted.map((request) => request.id)).toEqual([0, 1]);
    expect(worker.transfers[0]).toEqual([worker.posted[0].samples.buffer]);

    worker.answer(1);
    worker.answer(0);

    expect(await first).toHaveLength(8);
    expect(await second).toHaveLength(16);
  });

  it("rejects a request the worker could not compute, with the worker's message", async () => {
    const worker = fakeWorker();
    const client = new PowerSpectrumWorkerClient(worker.port);
    const failing = client.compute(job(100));
    worker.answer(0);
    await expect(failing).rejects.toThrow("The FFT size must be a power of two: 100.");
  });

  it("fails every waiting request when the worker fails, and keeps serving later ones", async () => {
    const worker = fakeWorker();
    const client = new PowerSpectrumWorkerClient(worker.port);
    const waiting = [client.compute(job(16)), client.compute(job(16))];
    worker.fail(new Error("worker crashed"));
    for (const request of waiting) await expect(request).rejects.toThrow("worker crashed");

    const later = client.compute(job(16));
    worker.answer(2);
    expect(await later).toHaveLength(8);
  });

  it("asks the worker to cancel only while a request waits, and gives null for a cancelled one", async () => {
    const worker = fakeWorker();
    const client = new PowerSpectrumWorkerClient(worker.port);
    client.cancelRunning();
    expect(worker.cancels.count).toBe(0);

    const cancelled = client.compute(job(16));
    client.cancelRunning();
    expect(worker.cancels.count).toBe(1);
    worker.answerCancelled(0);
    expect(await cancelled).toBeNull();

    client.cancelRunning();
    expect(worker.cancels.count).toBe(1);
  });

  it("rejects when the request cannot be posted", async () => {
    const client = new PowerSpectrumWorkerClient({
      post: () => {
        throw new Error("detached buffer");
      },
      connect: () => undefined,
    });
    await expect(client.compute(job(16))).rejects.toThrow("detached buffer");
  });
});
