import { afterEach, describe, expect, it, vi } from "vitest";
import { UpdateCheck, type UpdateInfo } from "./update-check";

/** An update check whose answers the test releases one by one. */
function pendingChecks() {
  const answers: { resolve(value: UpdateInfo | null): void; reject(error: Error): void }[] = [];
  const check = new UpdateCheck(
    () => new Promise((resolve, reject) => answers.push({ resolve, reject })),
  );
  const statuses: string[] = [];
  check.subscribe(() => statuses.push(check.getSnapshot().status));
  return { check, answers, statuses };
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("the About box's update check", () => {
  it.each<[string, (answers: ReturnType<typeof pendingChecks>["answers"]) => void, object]>([
    [
      "a newer release",
      (a) => a[0].resolve({ version: "1.4.0", downloadUrl: "https://example.org/1.4.0" }),
      {
        status: "available",
        update: { version: "1.4.0", downloadUrl: "https://example.org/1.4.0" },
      },
    ],
    ["no newer release", (a) => a[0].resolve(null), { status: "none", update: null }],
    ["a failure", (a) => a[0].reject(new Error("offline")), { status: "error", update: null }],
  ])("goes through checking to the state of %s", async (_, answer, final) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { check, answers, statuses } = pendingChecks();
    expect(check.getSnapshot()).toEqual({ status: "idle", update: null });
    const done = check.check();
    expect(check.getSnapshot().status).toBe("checking");
    answer(answers);
    await done;
    expect(check.getSnapshot()).toEqual(final);
    expect(statuses[0]).toBe("checking");
    if (check.getSnapshot().status === "error") {
      expect(error).toHaveBeenCalledWith(
        "Unable to check for application updates.",
        expect.any(Error),
      );
    }
  });

  it("runs one check for a double press, and forgets the last answer when checking again", async () => {
    const { check, answers } = pendingChecks();
    const first = check.check();
    const second = check.check();
    expect(answers).toHaveLength(1);
    answers[0].resolve({ version: "1.4.0" });
    await Promise.all([first, second]);
    expect(check.getSnapshot().update).toEqual({ version: "1.4.0" });

    const again = check.check();
    expect(check.getSnapshot()).toEqual({ status: "checking", update: null });
    answers[1].resolve(null);
    await again;
    expect(check.getSnapshot().status).toBe("none");
  });
});
