// Power spectrum worker (module worker): answers each request with the curve of its samples, or
// with the error that stopped it, or with word that a cancellation or a newer request dropped it.

import type { PowerSpectrumMessage } from "../analysis/power-spectrum/power-spectrum-types";
import { SlicedPowerSpectrumRunner } from "./power-spectrum-protocol";

const scope = self as unknown as DedicatedWorkerGlobalScope;

// A message to itself queues behind the messages already waiting, without a timer's delay.
const turns = new MessageChannel();
const waiting: (() => void)[] = [];
turns.port1.onmessage = () => waiting.shift()?.();
const nextTurn = () =>
  new Promise<void>((resolve) => {
    waiting.push(resolve);
    turns.port2.postMessage(null);
  });

// The runner keeps its work memory for the worker's lifetime, so that moving a selection does
// not fault in fresh memory.
const runner = new SlicedPowerSpectrumRunner((response) => scope.postMessage(response), nextTurn);

scope.onmessage = (event: MessageEvent<PowerSpectrumMessage>) => runner.receive(event.data);
