// The two shell services the window logic needs, as small interfaces: the event bus between
// windows and the window operations. The logic takes them as parameters so that it runs against
// fakes in tests; the implementations over the native shell sit at the bottom of this file.

import { emitEvent, listenEvent, type Unlisten } from "../../platform/events";
import {
  closeWindow,
  createWebviewWindow,
  destroyWindow,
  listWindowLabels,
  setAlwaysOnTop,
  setWindowFocus,
  type WebviewWindowOptions,
} from "../../platform/windows";

export type { Unlisten };

export interface EventBus {
  /** Broadcasts to every window, the sender included; resolves once the shell has taken it. */
  emit(name: string, payload: unknown): Promise<void>;
  /** The handler is in place when this returns. */
  listen(name: string, handler: (payload: unknown) => void): Unlisten;
}

export interface WindowShell {
  labels(): Promise<string[]>;
  create(options: WebviewWindowOptions): Promise<void>;
  setAlwaysOnTop(label: string, value: boolean): Promise<void>;
  focus(label: string): Promise<void>;
  /** An ordinary close: the window's own close handling runs and may refuse it. */
  close(label: string): Promise<void>;
  /** Destroys the window without asking its page; the calling window when no label is given. */
  destroy(label?: string): Promise<void>;
}

export const shellEventBus: EventBus = {
  emit: (name, payload) => emitEvent(name, payload),
  listen: (name, handler) => listenEvent<unknown>(name, (event) => handler(event.payload)),
};

export const nativeWindowShell: WindowShell = {
  labels: listWindowLabels,
  create: async (options) => {
    await createWebviewWindow(options);
  },
  setAlwaysOnTop: (label, value) => setAlwaysOnTop(value, label),
  focus: (label) => setWindowFocus(label),
  close: (label) => closeWindow(label),
  destroy: (label) => destroyWindow(label),
};
