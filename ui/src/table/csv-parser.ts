// Where a CSV text is parsed: small texts at once on the interface thread, large ones scanned in a
// worker so the window keeps drawing. Both give the same table; a failed worker rejects its
// requests. The worker answers with field offsets, which the interface thread turns into cells.
import { fillPlaceholders } from "../i18n/translate";
import {
  csvBody,
  parseCsv,
  scanRecords,
  tableOfScan,
  type ImportOptions,
  type ParsedTable,
  type ScannedRecords,
} from "./csv";

export interface CsvWorkerRequest {
  readonly id: number;
  readonly text: string;
  readonly options: ImportOptions;
}

export type CsvWorkerReply =
  | { readonly id: number; readonly scanned: ScannedRecords }
  | { readonly id: number; readonly error: string };

/** Below this many characters a parse takes a few milliseconds and needs no worker. */
export const WORKER_THRESHOLD = 1 << 20;

export interface WorkerLike {
  postMessage(message: CsvWorkerRequest): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<CsvWorkerReply>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

/** The worker's answer to one request, with the buffers to transfer rather than copy. */
export function answerCsvRequest(request: CsvWorkerRequest): {
  reply: CsvWorkerReply;
  transfer: ArrayBuffer[];
} {
  const { id, text, options } = request;
  try {
    const scanned = scanRecords(csvBody(text), options.separator, options.quote);
    return {
      reply: { id, scanned },
      transfer: [scanned.fields.buffer as ArrayBuffer, scanned.recordEnds.buffer as ArrayBuffer],
    };
  } catch (error) {
    return { reply: { id, error: String(error) }, transfer: [] };
  }
}

export function csvParser(makeWorker: () => WorkerLike) {
  let nextId = 1;
  return (text: string, options: ImportOptions, defaultNameTemplate: string) => {
    const defaultName = (index: number) => fillPlaceholders(defaultNameTemplate, { index });
    if (text.length < WORKER_THRESHOLD) {
      return Promise.resolve(parseCsv(text, options, defaultName));
    }
    return new Promise<ParsedTable>((resolve, reject) => {
      const worker = makeWorker();
      const id = nextId++;
      worker.onmessage = (event) => {
        if (event.data.id !== id) return;
        worker.terminate();
        if ("scanned" in event.data) {
          resolve(tableOfScan(csvBody(text), event.data.scanned, options, defaultName));
        } else {
          reject(new Error(event.data.error));
        }
      };
      worker.onerror = (event) => {
        worker.terminate();
        reject(new Error(event.message));
      };
      worker.postMessage({ id, text, options });
    });
  };
}

export function browserCsvParser() {
  return csvParser(
    () => new Worker(new URL("./csv-worker.ts", import.meta.url), { type: "module" }) as WorkerLike,
  );
}
