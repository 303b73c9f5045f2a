// Scans a large CSV text off the interface thread. One request in, the field offsets out, their
// buffers transferred; the cells are made where the text already is.
import { answerCsvRequest, type CsvWorkerRequest } from "./csv-parser";

self.onmessage = (event: MessageEvent<CsvWorkerRequest>) => {
  const { reply, transfer } = answerCsvRequest(event.data);
  self.postMessage(reply, { transfer });
};
