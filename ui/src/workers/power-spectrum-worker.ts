// Power spectrum worker (module worker): answers each request with the curve of its samples, or
// with the error that stopped it. Messages are handled one after another.

import { PowerSpectrumScratch } from "../analysis/power-spectrum/power-spectrum-estimator";
import type { PowerSpectrumRequest } from "../analysis/power-spectrum/power-spectrum-types";
import { answerPowerSpectrumRequest } from "./power-spectrum-protocol";

const scope = self as unknown as DedicatedWorkerGlobalScope;
// Kept for the worker's lifetime, so that moving a selection does not fault in fresh memory.
const scratch = new PowerSpectrumScratch();

scope.onmessage = (event: MessageEvent<PowerSpectrumRequest>) => {
  scope.postMessage(answerPowerSpectrumRequest(event.data, scratch));
};
