import { afterEach, describe, expect, it, vi } from "vitest";
import { ClosingController, type ClosingTargets } from "./closing-controller";

function harness(options: { dirty?: boolean; labels?: string[]; destroyFails?: string } = {}) {
  const log: string[] = [];
  const answers: ((accepted: boolean) => void)[] = [];
  const targets: ClosingTargets = {
    isDirty: () => options.dirty ?? false,
    closeMenu: () => log.push("close menu"),
    showUnsavedPrompt: (mode) => log.push(`unsaved ${mode}`),
    releasePlayback: () => log.push("release playback"),
    clearDocument: () => log.push("clear document"),
    resetPlayhead: () => log.push("reset playhead"),
    clearSelection: () => log.push("clear selection"),
    requestAnalysisTableClose: () => {
      log.push("ask table");
      return new Promise((resolve) => answers.push(resolve));
    },
    shell: {
      labels: () => Promise.resolve(options.labels ?? ["main"]),
      destroy: (label) => {
        const name = label ?? "main";
        log.push(`destroy ${name}`);
        return name === options.destroyFails
          ? Promise.reject(new Error("gone"))
          : Promise.resolve();
      },
    },
  };
  return { controller: new ClosingController(targets), log, answers };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => vi.restoreAllMocks());

describe("closing controller", () => {
  it("clears a clean sequence: playback first, the menu last", () => {
    const { controller, log } = harness();
    controller.closeSequence();
    expect(log).toEqual([
      "release playback",
      "clear document",
      "reset playhead",
      "clear selection",
      "close menu",
    ]);
  });

  it("quits through the confirmation, the table and the documentation window", async () => {
    const { controller, log, answers } = harness({ labels: ["main", "documentation"] });
    controller.requestQuit();
    expect(controller.getSnapshot().showQuitPrompt).toBe(true);
    controller.answerQuitPrompt("quit");
    expect(controller.getSnapshot()).toEqual({ showQuitPrompt: false, closing: true });
    answers[0](true);
    await settle();
    expect(log).toEqual(["close menu", "ask table", "destroy documentation", "destroy main"]);
  });

  it("closes nothing when the table refuses", async () => {
    const { controller, log, answers } = harness({ labels: ["main", "documentation"] });
    controller.closeApplication();
    answers[0](false);
    await settle();
    expect(log).toEqual(["ask table"]);
    expect(controller.getSnapshot().closing).toBe(false);
  });

  it("goes on when the documentation window cannot be destroyed", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { controller, log, answers } = harness({
      labels: ["main", "documentation"],
      destroyFails: "documentation",
    });
    controller.closeApplication();
    answers[0](true);
    await settle();
    expect(log).toEqual(["ask table", "destroy documentation", "destroy main"]);
    expect(warn).toHaveBeenCalledWith(
      "Unable to destroy the documentation window.",
      expect.any(Error),
    );
  });

  it("listens only to the latest handshake when quit is asked again", async () => {
    const { controller, log, answers } = harness();
    controller.closeApplication();
    controller.closeApplication();
    answers[0](true);
    await settle();
    expect(log).toEqual(["ask table", "ask table"]);
    answers[1](true);
    await settle();
    expect(log).toEqual(["ask table", "ask table", "destroy main"]);
  });

  it("a dirty document goes through the unsaved prompt, then on as it answers", async () => {
    const { controller, log, answers } = harness({ dirty: true });
    controller.windowCloseRequested();
    expect(log).toEqual(["unsaved quit"]);
    expect(controller.getSnapshot().showQuitPrompt).toBe(false);
    controller.proceedAfterPrompt("quit");
    answers[0](true);
    await settle();
    expect(log).toEqual(["unsaved quit", "ask table", "destroy main"]);
  });
});
