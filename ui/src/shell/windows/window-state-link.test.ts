import { describe, expect, it } from "vitest";
import type { CloseRequest } from "../../platform/windows";
import { fakeShell } from "./fake-window-shell";
import { linkWindowState } from "./window-state-link";

describe("linkWindowState", () => {
  it("announces open at start, closed on a close request (letting it through) and on page end", async () => {
    const { bus, log } = fakeShell();
    let closeHandler: ((request: CloseRequest) => Promise<void>) | undefined;
    const page = new EventTarget();
    const stop = linkWindowState({
      bus,
      stateEvent: "power-spectrum-window-state",
      onCloseRequested: (handler) => {
        closeHandler = handler;
        return () => (closeHandler = undefined);
      },
      page,
    });
    expect(log).toEqual(['emit power-spectrum-window-state {"open":true}']);

    let prevented = false;
    await closeHandler?.({ preventDefault: () => (prevented = true) });
    expect(prevented).toBe(false);
    page.dispatchEvent(new Event("pagehide"));
    expect(log.slice(1)).toEqual([
      'emit power-spectrum-window-state {"open":false}',
      'emit power-spectrum-window-state {"open":false}',
    ]);

    stop();
    expect(closeHandler).toBeUndefined();
    page.dispatchEvent(new Event("pagehide"));
    expect(log).toHaveLength(3);
  });
});
