// The unsaved-changes guard and its prompt as a state machine: which action waits behind the
// prompt, in which mode it was opened, and what each answer leads to. Saving, and what closing
// the sequence or quitting do after the prompt, belong to the caller.

export type UnsavedPromptMode = "quit" | "close-sequence" | "custom";

export interface UnsavedGuardState<A> {
  readonly showUnsavedPrompt: boolean;
  readonly mode: UnsavedPromptMode;
  /** The deferred action; only the "custom" mode has one. */
  readonly pendingAction: A | null;
}

export const INITIAL_UNSAVED_GUARD: UnsavedGuardState<never> = {
  showUnsavedPrompt: false,
  mode: "quit",
  pendingAction: null,
};

export interface GuardStep<A> {
  readonly state: UnsavedGuardState<A>;
  /** The action to run now, if any. */
  readonly run: A | null;
  /** Closing the sequence or quitting goes on past the prompt. */
  readonly proceed: "quit" | "close-sequence" | null;
}

/** A clean document runs the action at once; a dirty one keeps it (replacing any earlier one). */
export function requestUnsavedAction<A>(
  state: UnsavedGuardState<A>,
  dirty: boolean,
  action: A,
): GuardStep<A> {
  if (!dirty) return { state, run: action, proceed: null };
  return {
    state: { showUnsavedPrompt: true, mode: "custom", pendingAction: action },
    run: null,
    proceed: null,
  };
}

/** The prompt opened by closing the sequence or quitting; no action waits behind it. */
export function showUnsavedPrompt<A>(
  _state: UnsavedGuardState<A>,
  mode: "quit" | "close-sequence",
): UnsavedGuardState<A> {
  return { showUnsavedPrompt: true, mode, pendingAction: null };
}

/** "Cancel": the prompt goes and nothing else happens; the pending action is dropped. */
export function answerCancel<A>(state: UnsavedGuardState<A>): UnsavedGuardState<A> {
  return { ...state, showUnsavedPrompt: false, pendingAction: null };
}

/**
 * "No", or "Yes" once the save succeeded: the prompt goes, then the pending action runs or the
 * closing flow goes on.
 */
export function answerProceed<A>(state: UnsavedGuardState<A>): GuardStep<A> {
  const hidden = { ...state, showUnsavedPrompt: false, pendingAction: null };
  if (!state.showUnsavedPrompt) return { state: hidden, run: null, proceed: null };
  if (state.mode === "custom") return { state: hidden, run: state.pendingAction, proceed: null };
  return { state: hidden, run: null, proceed: state.mode };
}
