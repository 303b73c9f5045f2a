// Where a CSV text is parsed: small texts at once on the interface thread, large ones in a worker
// so the window keeps drawing. Both give the same table; a failed worker rejects its requests.
import { fillPlaceholders } from "../i18n/translate";
import { parseCsv, type ImportOptions, type ParsedTable } from "./csv";

export interface CsvWorkerRequest {
  readonly id: number;
  readonly text: string;
  readonly options: ImportOptions;
  readonly defaultNameTemplate: string;
}

export type CsvWorkerReply =
  | { readonly id: number; readonly table: ParsedTable }
  | { readonly id: number; readonly error: string };

/** Below this many characters a parse takes a few milliseconds and needs no worker. */
export const WORKER_THRESHOLD = 1 << 20;

export interface WorkerLike {
  postMessage(message: CsvWorkerRequest): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<CsvWorkerReply>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

export function csvParser(makeWorker: () => WorkerLike) {
  let nextId = 1;
  return (text: string, options: ImportOptions, defaultNameTemplate: string) => {
    if (text.length < WORKER_THRESHOLD) {
      return Promise.resolve(
        parseCsv(text, options, (index) => fillPlaceholders(defaultNameTemplate, { index })),
      );
    }
    return new Promise<ParsedTable>((resolve, reject) => {
      const worker = makeWorker();
      const id = nextId++;
      worker.onmessage = (event) => {
        if (event.data.id !== id) return;
        worker.terminate();
        if ("table" in event.data) resolve(event.data.table);
        else reject(new Error(event.data.error));
      };
      worker.onerror = (event) => {
        worker.terminate();
        reject(new Error(event.message));
      };
      worker.postMessage({ id, text, options, defaultNameTemplate });
    });
  };
}

export function browserCsvParser() {
  return csvParser(
    () => new Worker(new URL("./csv-worker.ts", import.meta.url), { type: "module" }) as WorkerLike,
  );
}
