// The menu bar's state as an external store, so that commands finishing elsewhere (a dialog, a
// save) can close the open menu through the frame.

import { CLOSED_MENUS, menuTransition, type MenuEvent, type MenuState } from "./menu-state";

export class MenuBarStore {
  private state: MenuState = CLOSED_MENUS;
  private readonly listeners = new Set<() => void>();

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): MenuState => this.state;

  dispatch(event: MenuEvent): void {
    this.set(menuTransition(this.state, event));
  }

  set(next: MenuState): void {
    if (next === this.state) return;
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }

  close(): void {
    this.dispatch({ type: "close" });
  }
}
