import { describe, expect, it } from "vitest";
import {
  AnalysisTableCloseResponder,
  makeCloseRequestId,
  requestAnalysisTableClose,
  type TableCloseGuard,
} from "./close-handshake";
import { fakeShell } from "./fake-window-shell";

/** A table guard whose prompts write to the shared log. */
function guard(log: string[], dirty: () => boolean): TableCloseGuard {
  return {
    hasUnsavedChanges: dirty,
    showUnsavedChangesPrompt: () => log.push("show unsaved prompt"),
    hideUnsavedChangesPrompt: () => log.push("hide unsaved prompt"),
    hideQuitPrompt: () => log.push("hide quit prompt"),
  };
}

const fixedClock = { now: () => 1700000000123, random: () => 0.5 };
const REQUEST_ID = "1700000000123:i";

describe("makeCloseRequestId", () => {
  it.each([
    [1700000000123, 0.5, "1700000000123:i"],
    [0, 0.25, "0:9"],
    [42, 0, "42:"],
  ])("%d and %d give %s", (now, random, id) => {
    expect(makeCloseRequestId(now, random)).toBe(id);
  });

  it("keeps only base-36 digits after the colon", () => {
    expect(makeCloseRequestId(1, 0.123456789)).toMatch(/^1:[0-9a-z]+$/);
  });
});

describe("requestAnalysisTableClose", () => {
  it("accepts at once and sends nothing when no table window exists", async () => {
    const { bus, shell, log } = fakeShell({ labels: ["main", "power-spectrum"] });
    await expect(requestAnalysisTableClose({ bus, shell })).resolves.toBe(true);
    expect(log).toEqual([]);
  });

  it("waits for the response with its own id and ignores others", async () => {
    const { bus, shell, log, flush } = fakeShell({ labels: ["main", "analysis-table"] });
    let answer: boolean | null = null;
    void requestAnalysisTableClose({ bus, shell, ...fixedClock }).then((accepted) => {
      answer = accepted;
    });
    await flush();
    expect(log).toEqual([`emit analysis-table-close-requested {"requestId":"${REQUEST_ID}"}`]);

    for (const payload of [
      { accepted: true, requestId: "older:id" },
      { accepted: true },
      { accepted: "yes", requestId: REQUEST_ID },
      null,
    ]) {
      await bus.emit("analysis-table-close-response", payload);
    }
    await flush();
    expect(answer).toBeNull();

    await bus.emit("analysis-table-close-response", { accepted: false, requestId: REQUEST_ID });
    await bus.emit("analysis-table-close-response", { accepted: true, requestId: REQUEST_ID });
    await flush();
    expect(answer).toBe(false);
  });

  it("listens before asking, so an answer sent at once is not missed", async () => {
    const { bus, shell, flush } = fakeShell({ labels: ["main", "analysis-table"] });
    bus.listen("analysis-table-close-requested", (payload) => {
      void bus.emit("analysis-table-close-response", { ...(payload as object), accepted: true });
    });
    const answer = requestAnalysisTableClose({ bus, shell });
    await flush();
    await expect(answer).resolves.toBe(true);
  });
});

describe("the table side of the handshake", () => {
  function table(dirty: boolean) {
    const fake = fakeShell({ labels: ["main", "analysis-table"], ownLabel: "analysis-table" });
    const state = { dirty };
    const responder = new AnalysisTableCloseResponder(
      fake.bus,
      fake.shell,
      guard(fake.log, () => state.dirty),
    );
    responder.listen();
    const ask = () => requestAnalysisTableClose({ bus: fake.bus, shell: fake.shell });
    return { ...fake, responder, state, ask };
  }

  it("a clean table accepts, announces itself closed and destroys its window, in that order", async () => {
    const { ask, flush, log, windows } = table(false);
    const answer = ask();
    await flush();
    await expect(answer).resolves.toBe(true);
    const id = (log[0].match(/"requestId":"([^"]+)"/) ?? [])[1];
    expect(log).toEqual([
      `emit analysis-table-close-requested {"requestId":"${id}"}`,
      "hide unsaved prompt",
      `emit analysis-table-close-response {"accepted":true,"requestId":"${id}"}`,
      'emit analysis-table-window-state {"open":false}',
      "destroy analysis-table",
    ]);
    expect(windows.has("analysis-table")).toBe(false);
  });

  it("a dirty table shows its prompt; Cancel refuses, and a new request can then be accepted", async () => {
    const { ask, flush, log, responder, state, windows } = table(true);
    let first: boolean | null = null;
    void ask().then((accepted) => (first = accepted));
    await flush();
    expect(log.slice(1)).toEqual(["hide quit prompt", "show unsaved prompt"]);
    expect(first).toBeNull();
    const firstId = responder.pendingRequestId;

    await responder.answer(false);
    await flush();
    expect(first).toBe(false);
    expect(log.slice(3)).toEqual([
      `emit analysis-table-close-response {"accepted":false,"requestId":"${firstId}"}`,
    ]);
    expect(windows.has("analysis-table")).toBe(true);
    expect(responder.pendingRequestId).toBeNull();

    // the prompt's outcome after the id was forgotten sends nothing
    await responder.answer(true);
    expect(log).toHaveLength(4);

    state.dirty = false;
    const second = ask();
    await flush();
    await expect(second).resolves.toBe(true);
    expect(windows.has("analysis-table")).toBe(false);
  });

  it("a later request replaces the one waiting for the prompt", async () => {
    const { bus, flush, log, responder } = table(true);
    await bus.emit("analysis-table-close-requested", { requestId: "1:a" });
    await bus.emit("analysis-table-close-requested", { requestId: "2:b" });
    await bus.emit("analysis-table-close-requested", { id: "3:c" });
    await flush();
    expect(responder.pendingRequestId).toBe("2:b");
    await responder.answer(true);
    expect(log.slice(-3)).toEqual([
      'emit analysis-table-close-response {"accepted":true,"requestId":"2:b"}',
      'emit analysis-table-window-state {"open":false}',
      "destroy analysis-table",
    ]);
  });
});
