// Parses a large CSV text off the interface thread. One request in, one table out; the request
// carries the default column name template since functions cannot cross to a worker.
import { fillPlaceholders } from "../i18n/translate";
import { parseCsv } from "./csv";
import type { CsvWorkerReply, CsvWorkerRequest } from "./csv-parser";

self.onmessage = (event: MessageEvent<CsvWorkerRequest>) => {
  const { id, text, options, defaultNameTemplate } = event.data;
  let reply: CsvWorkerReply;
  try {
    const table = parseCsv(text, options, (index) =>
      fillPlaceholders(defaultNameTemplate, { index }),
    );
    reply = { id, table };
  } catch (error) {
    reply = { id, error: String(error) };
  }
  self.postMessage(reply);
};
