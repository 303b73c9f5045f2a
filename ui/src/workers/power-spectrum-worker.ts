// Power spectrum worker (module worker): answers each request with the curve of its samples, or
// with the error that stopped it, or with word that a cancellation or a newer request dropped it.

import type { PowerSpectrumMessage } from "../analysis/power-spectrum/power-spectrum-types";
import { SlicedPowerSpectrumRunner } from "./power-spectrum-protocol";

const scope = self as unknown as DedicatedWorkerGlobalScope;

// A zero-delay timer lets the messages already waiting in; it stays inside the worker, where a
// message to itself through a MessageChannel may not. The few pauses of one computation stay
// below the depth at which nested timers are held back.
const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// The runner keeps its work memory for the worker's lifetime, so that moving a selection does
// not fault in fresh memory.
const runner = new SlicedPowerSpectrumRunner((response) => scope.postMessage(response), nextTurn);

scope.onmessage = (event: MessageEvent<PowerSpectrumMessage>) => runner.receive(event.data);
