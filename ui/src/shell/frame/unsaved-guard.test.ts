import { describe, expect, it } from "vitest";
import {
  answerCancel,
  answerProceed,
  INITIAL_UNSAVED_GUARD,
  requestUnsavedAction,
  showUnsavedPrompt,
  type UnsavedGuardState,
} from "./unsaved-guard";

const initial = INITIAL_UNSAVED_GUARD as UnsavedGuardState<string>;

describe("the unsaved-changes guard", () => {
  it("runs an action at once on a clean document and shows nothing", () => {
    const step = requestUnsavedAction(initial, false, "open");
    expect(step).toEqual({ state: initial, run: "open", proceed: null });
  });

  it("holds the latest action of a dirty document and runs it on No", () => {
    const first = requestUnsavedAction(initial, true, "next");
    expect(first.run).toBeNull();
    expect(first.state).toEqual({ showUnsavedPrompt: true, mode: "custom", pendingAction: "next" });
    const second = requestUnsavedAction(first.state, true, "drop");
    const answered = answerProceed(second.state);
    expect(answered.run).toBe("drop");
    expect(answered.proceed).toBeNull();
    expect(answered.state.showUnsavedPrompt).toBe(false);
    expect(answered.state.pendingAction).toBeNull();
  });

  it("forgets the action on Cancel, so a later No runs nothing", () => {
    const held = requestUnsavedAction(initial, true, "open").state;
    const cancelled = answerCancel(held);
    expect(cancelled.showUnsavedPrompt).toBe(false);
    expect(answerProceed(cancelled)).toMatchObject({ run: null, proceed: null });
  });

  it.each(["quit", "close-sequence"] as const)("continues the %s flow on No", (mode) => {
    const held = requestUnsavedAction(initial, true, "open").state;
    const prompt = showUnsavedPrompt(held, mode);
    expect(prompt).toEqual({ showUnsavedPrompt: true, mode, pendingAction: null });
    expect(answerProceed(prompt)).toMatchObject({ run: null, proceed: mode });
  });
});
