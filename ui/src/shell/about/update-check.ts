// The About box's update check as a small state machine: idle, checking, available, none, error.
// One check runs at a time; the answer it keeps is forgotten when a new check starts. It neither
// draws nor touches the main window's badge, which the check at start feeds on its own.

export type UpdateStatus = "idle" | "checking" | "available" | "none" | "error";

/** The update record the core answers; `downloadUrl` may be missing. */
export interface UpdateInfo {
  readonly version: string;
  readonly downloadUrl?: string;
}

export interface UpdateCheckState {
  readonly status: UpdateStatus;
  readonly update: UpdateInfo | null;
}

export const IDLE_UPDATE_CHECK: UpdateCheckState = { status: "idle", update: null };

/** The core's answer: null (or nothing) when this is the newest release. */
export type CheckForUpdate = () => Promise<UpdateInfo | null | undefined>;

export class UpdateCheck {
  private state: UpdateCheckState = IDLE_UPDATE_CHECK;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly checkForUpdate: CheckForUpdate) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): UpdateCheckState => this.state;

  /** Starts a check unless one is running; resolves when it has ended. */
  async check(): Promise<void> {
    if (this.state.status === "checking") return;
    this.set({ status: "checking", update: null });
    try {
      const answer = await this.checkForUpdate();
      this.set(answer ? { status: "available", update: answer } : { status: "none", update: null });
    } catch (error) {
      console.error("Unable to check for application updates.", error);
      this.set({ status: "error", update: null });
    }
  }

  private set(state: UpdateCheckState): void {
    this.state = state;
    this.listeners.forEach((listener) => listener());
  }
}
