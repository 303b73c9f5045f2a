// The event bus between windows: a named JSON payload goes to every window, the sender
// included, in the order sent.
import { shellBridge, type ShellEvent } from "./shell-bridge";

export type Unlisten = () => void;

export async function emitEvent(name: string, payload?: unknown): Promise<void> {
  await shellBridge().emit(name, payload);
}

export function listenEvent<T>(name: string, handler: (event: ShellEvent<T>) => void): Unlisten {
  const bridge = shellBridge();
  const id = bridge.listen(name, handler as (event: ShellEvent<unknown>) => void);
  return () => bridge.unlisten(name, id);
}
