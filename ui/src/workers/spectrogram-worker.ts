// Spectrogram worker (module worker): answers each request with the frames of its tile and hands
// the frames' memory back with the reply. Messages are handled one after another.

import { answerSpectrogramRequest, type SpectrogramRequest } from "./spectrogram-protocol";

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.onmessage = (event: MessageEvent<SpectrogramRequest>) => {
  const { response, transfer } = answerSpectrogramRequest(event.data);
  scope.postMessage(response, transfer);
};
