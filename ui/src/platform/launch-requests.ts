// The files and folders that launches of the application asked the main window to open, as the
// core queues them: taken by the main window's page, with a notice each time more are ready.
import { listenEvent, type Unlisten } from "./events";
import { shellBridge } from "./shell-bridge";

/** The requests queued since the last call, oldest first; the core forgets them once taken. */
export function takeOpenRequests(): Promise<unknown> {
  return shellBridge().shell("takeOpenRequests", {});
}

export function onOpenRequested(handler: () => void): Unlisten {
  return listenEvent("veloran://open-requested", () => handler());
}
