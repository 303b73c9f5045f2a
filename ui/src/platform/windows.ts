// Window operations over the native shell: web-view windows only, at most one per label.
import { listenEvent, type Unlisten } from "./events";
import { shellBridge } from "./shell-bridge";

export interface WebviewWindowOptions {
  label: string;
  url: string;
  title: string;
  width: number;
  height: number;
  minWidth?: number;
  minHeight?: number;
  parent?: string;
  focus?: boolean;
}

export interface WindowInfo {
  label: string;
  title: string;
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
  focused: boolean;
  alwaysOnTop: boolean;
}

async function shell<T>(operation: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await shellBridge().shell(operation, args)) as T;
}

export function createWebviewWindow(options: WebviewWindowOptions): Promise<string> {
  return shell<string>("createWindow", { ...options });
}

export function listWindowLabels(): Promise<string[]> {
  return shell<string[]>("listWindows");
}

export async function windowExists(label: string): Promise<boolean> {
  return (await listWindowLabels()).includes(label);
}

export function currentWindowLabel(): Promise<string> {
  return shell<string>("currentLabel");
}

export function windowInfo(label?: string): Promise<WindowInfo> {
  return shell<WindowInfo>("windowInfo", { label: label ?? null });
}

export async function setWindowTitle(title: string, label?: string): Promise<void> {
  await shell("setTitle", { label: label ?? null, title });
}

export async function setWindowFocus(label?: string): Promise<void> {
  await shell("setFocus", { label: label ?? null });
}

export async function setAlwaysOnTop(value: boolean, label?: string): Promise<void> {
  await shell("setAlwaysOnTop", { label: label ?? null, value });
}

// An ordinary close request: the window's own close handling runs and may refuse it.
export async function closeWindow(label?: string): Promise<void> {
  await shell("close", { label: label ?? null });
}

// Destroys the window without asking its page.
export async function destroyWindow(label?: string): Promise<void> {
  await shell("destroy", { label: label ?? null });
}

export interface CloseRequest {
  preventDefault(): void;
}

type CloseHandler = (request: CloseRequest) => void | Promise<void>;

const closeHandlers = new Set<CloseHandler>();
let stopListeningForClose: Unlisten | null = null;

async function answerCloseRequest(): Promise<void> {
  let prevented = false;
  const request = { preventDefault: () => (prevented = true) };
  for (const handler of Array.from(closeHandlers)) await handler(request);
  if (!prevented) await destroyWindow();
}

// The user asked to close this window. Once every handler has run, the window is destroyed
// unless one of them prevented it. Without handlers the window closes as usual.
export function onCloseRequested(handler: CloseHandler): Unlisten {
  closeHandlers.add(handler);
  if (stopListeningForClose === null) {
    stopListeningForClose = listenEvent("veloran://close-requested", () => {
      void answerCloseRequest();
    });
    void shell("handleCloseRequests", { enabled: true });
  }
  return () => {
    closeHandlers.delete(handler);
    if (closeHandlers.size === 0 && stopListeningForClose !== null) {
      stopListeningForClose();
      stopListeningForClose = null;
      void shell("handleCloseRequests", { enabled: false });
    }
  };
}

export type DragDropEvent =
  | { type: "over"; position: { x: number; y: number } }
  | { type: "drop"; paths: string[]; position: { x: number; y: number } }
  | { type: "leave" };

export function onDragDrop(handler: (event: DragDropEvent) => void): Unlisten {
  return listenEvent<DragDropEvent>("veloran://drag-drop", (event) => handler(event.payload));
}

export function getAppVersion(): Promise<string> {
  return shell<string>("appVersion");
}

/** How printing the page ended; `printed` is false when the dialog was cancelled or on `error`. */
export interface PrintResult {
  printed: boolean;
  error?: string;
}

// Prints this window's page through the core's print operation (the print dialog, then the
// printing itself). Settles once printing is over, which can be long after the dialog closed.
export function printPage(): Promise<PrintResult> {
  return new Promise<PrintResult>((resolve, reject) => {
    const stop = listenEvent<PrintResult>("veloran://print-finished", (event) => {
      stop();
      resolve(event.payload);
    });
    shell("print").catch((error: unknown) => {
      stop();
      reject(error instanceof Error ? error : new Error(String(error)));
    });
  });
}
