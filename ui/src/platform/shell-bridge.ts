// Typed access to window.__veloran, the global that the native host injects into every page
// of the internal origin. Everything else in the interface goes through the modules beside
// this one, never through the global directly.

export interface ShellEvent<T> {
  event: string;
  payload: T;
}

export interface ShellBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  shell(operation: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(name: string, handler: (event: ShellEvent<unknown>) => void): number;
  unlisten(name: string, id: number): void;
  emit(name: string, payload?: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    __veloran?: ShellBridge;
  }
}

export class ShellUnavailableError extends Error {
  constructor() {
    super("The application shell is not available in this page.");
    this.name = "ShellUnavailableError";
  }
}

export function shellBridge(): ShellBridge {
  const bridge = typeof window === "undefined" ? undefined : window.__veloran;
  if (!bridge) throw new ShellUnavailableError();
  return bridge;
}
