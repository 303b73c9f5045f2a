// In-memory stand-ins for the event bus and the window operations, for the tests of the window
// logic. One log records, in order, every event sent and every window operation asked for.

import type { WebviewWindowOptions } from "../../platform/windows";
import type { EventBus, WindowShell } from "./window-shell";

export interface FakeShell {
  bus: EventBus;
  shell: WindowShell;
  /** "emit <name> <payload JSON>" and "<operation> <label>" entries, in the order asked. */
  log: string[];
  /** The windows that exist, by label. */
  windows: Map<string, WebviewWindowOptions>;
  /** Lets every event sent so far, and those its handlers send, reach their listeners. */
  flush(): Promise<void>;
}

/**
 * Events reach every listener of their name asynchronously and in the order sent, as on the real
 * bus. `ownLabel` is the window the calling page runs in (what `destroy()` without a label ends).
 */
export function fakeShell(options: { labels?: string[]; ownLabel?: string } = {}): FakeShell {
  const log: string[] = [];
  const windows = new Map<string, WebviewWindowOptions>(
    (options.labels ?? ["main"]).map((label) => [
      label,
      { label, url: "", title: "", width: 0, height: 0 },
    ]),
  );
  const listeners = new Map<string, Set<(payload: unknown) => void>>();

  const bus: EventBus = {
    emit: async (name, payload) => {
      log.push(`emit ${name} ${JSON.stringify(payload)}`);
      const targets = Array.from(listeners.get(name) ?? []);
      setTimeout(() => targets.forEach((handler) => handler(payload)), 0);
    },
    listen: (name, handler) => {
      const set = listeners.get(name) ?? new Set();
      set.add(handler);
      listeners.set(name, set);
      return () => set.delete(handler);
    },
  };

  const existing = (label: string) => {
    if (!windows.has(label)) {
      throw new Error(`No window labelled ${label}.`);
    }
  };
  const shell: WindowShell = {
    labels: async () => Array.from(windows.keys()),
    create: async (definition) => {
      if (windows.has(definition.label)) {
        throw new Error(`A window labelled ${definition.label} already exists.`);
      }
      log.push(`create ${definition.label}`);
      windows.set(definition.label, definition);
    },
    setAlwaysOnTop: async (label, value) => {
      existing(label);
      log.push(`alwaysOnTop ${label} ${value}`);
    },
    focus: async (label) => {
      existing(label);
      log.push(`focus ${label}`);
    },
    close: async (label) => {
      existing(label);
      log.push(`close ${label}`);
    },
    destroy: async (label) => {
      const target = label ?? options.ownLabel ?? "main";
      log.push(`destroy ${target}`);
      windows.delete(target);
    },
  };

  const flush = async () => {
    for (let round = 0; round < 5; round += 1) {
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
  };
  return { bus, shell, log, windows, flush };
}
