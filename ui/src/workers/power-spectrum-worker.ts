// Power spectrum worker (module worker): answers each request with the curve of its samples, or
// with the error that stopped it. Messages are handled one after another.

import type { PowerSpectrumRequest } from "../analysis/power-spectrum/power-spectrum-types";
import { answerPowerSpectrumRequest } from "./power-spectrum-protocol";

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.onmessage = (event: MessageEvent<PowerSpectrumRequest>) => {
  scope.postMessage(answerPowerSpectrumRequest(event.data));
};
