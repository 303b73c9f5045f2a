import { afterEach, describe, expect, it, vi } from "vitest";
import type { TranslationKey } from "../../i18n/en";
import { AboutOperations, type AboutHost } from "./about-operations";
import { SUPPORT_URL, WEBSITE_URL } from "./application-facts";
import type { UpdateInfo } from "./update-check";

/** The About box's check, which the test has just opened. */
function openCheck(operations: AboutOperations) {
  const check = operations.getSnapshot().about;
  if (check === null) throw new Error("the About box is not open");
  return check;
}

function setup(options: {
  version?: Promise<string>;
  answer?: () => Promise<UpdateInfo | null>;
  refuseLinks?: boolean;
}) {
  const log: string[] = [];
  const errors: TranslationKey[] = [];
  const badges: (UpdateInfo | null)[] = [];
  const host: AboutHost = {
    version: options.version ?? Promise.resolve("1.3.0"),
    checkForUpdate: options.answer ?? (async () => null),
    openExternalUrl: async (url) => {
      if (options.refuseLinks) throw new Error("no browser");
      log.push(`open ${url}`);
    },
    showError: (key) => errors.push(key),
    setAvailableUpdate: (update) => badges.push(update),
    closeMenu: () => log.push("close menu"),
  };
  return { operations: new AboutOperations(host), log, errors, badges };
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("the check at start", () => {
  it.each<[string, () => Promise<UpdateInfo | null>, (UpdateInfo | null)[]]>([
    ["a newer release shows the badge", async () => ({ version: "1.4.0" }), [{ version: "1.4.0" }]],
    ["an empty answer shows none", async () => null, [null]],
    ["a failure is only logged", async () => Promise.reject(new Error("offline")), []],
  ])("%s", async (_, answer, badges) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const about = setup({ answer });
    await about.operations.checkAtStart();
    expect(about.badges).toEqual(badges);
    expect(about.errors).toEqual([]);
    expect(error).toHaveBeenCalledTimes(badges.length === 0 ? 1 : 0);
  });
});

describe("the About box", () => {
  it("shows the reported version, else the built-in one", async () => {
    const reported = setup({ version: Promise.resolve("1.3.2") });
    const unknown = setup({ version: Promise.reject(new Error("no shell")) });
    expect(reported.operations.getSnapshot().version).toBe("1.3.0");
    await Promise.allSettled([
      reported.operations.checkAtStart(),
      unknown.operations.checkAtStart(),
    ]);
    expect(reported.operations.getSnapshot().version).toBe("1.3.2");
    expect(unknown.operations.getSnapshot().version).toBe("1.3.0");
  });

  it("opens with a fresh check each time, and its notes close without closing the box", async () => {
    const { operations } = setup({ answer: async () => ({ version: "1.4.0" }) });
    operations.showAbout();
    const first = openCheck(operations);
    await first.check();
    operations.showReleaseNotes();
    operations.closeReleaseNotes();
    expect(operations.getSnapshot().about).toBe(first);
    operations.closeAbout();
    operations.showAbout();
    expect(operations.getSnapshot().about).not.toBe(first);
    expect(operations.getSnapshot().about?.getSnapshot().status).toBe("idle");
  });

  it.each([
    [{ version: "1.4.0", downloadUrl: "https://example.org/v" }, ["open https://example.org/v"]],
    [{ version: "1.4.0" }, []],
  ])("the Download link of %j opens %j", async (answer, opened) => {
    const { operations, log } = setup({ answer: async () => answer });
    operations.showAbout();
    await openCheck(operations).check();
    log.length = 0;
    await operations.openAboutDownload();
    expect(log).toEqual(opened);
  });

  it("logs a refused download link without an error line", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const about = setup({
      answer: async () => ({ version: "1.4.0", downloadUrl: "https://example.org/v" }),
      refuseLinks: true,
    });
    about.operations.showAbout();
    await openCheck(about.operations).check();
    await about.operations.openAboutDownload();
    expect(about.errors).toEqual([]);
    expect(error).toHaveBeenCalledWith(
      "Unable to open the update download URL.",
      expect.any(Error),
    );
  });
});

describe("the Help menu's links", () => {
  it.each([
    ["openWebsite", WEBSITE_URL, "Unable to open the Kestrane website.", "error.openKestrane"],
    ["openSupport", SUPPORT_URL, "Unable to open the Veloran support page.", "error.openSupport"],
  ] as const)("%s opens %s, or logs and shows the error", async (name, url, logText, key) => {
    const opened = setup({});
    await opened.operations[name]();
    expect(opened.log).toEqual(["close menu", `open ${url}`]);

    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const refused = setup({ refuseLinks: true });
    await refused.operations[name]();
    expect(refused.errors).toEqual([key]);
    expect(error).toHaveBeenCalledWith(logText, expect.any(Error));
  });
});
