import { describe, expect, it } from "vitest";
import { inlineSpans, renderReleaseNotes } from "./release-notes-markup";
import shippedNotes from "./release-notes.txt?raw";

describe("release notes markup", () => {
  it("renders headings, lists and separators from CR LF text with surrounding spaces", () => {
    const source = [
      "  # Patch Notes - v1.3.0 - 2026-11-01  ",
      "## New Features",
      "* Added `Apply to session`",
      "- Dashed item ",
      "",
      "* After a blank line",
      "Plain line",
      "______",
      "### Not a heading",
      "#NoSpace",
    ].join("\r\n");
    expect(renderReleaseNotes(source)).toEqual([
      { kind: "heading1", text: "Patch Notes - v1.3.0 - 2026-11-01" },
      { kind: "heading2", text: "New Features" },
      {
        kind: "list",
        items: [
          [
            { kind: "text", text: "Added " },
            { kind: "code", text: "Apply to session" },
          ],
          [{ kind: "text", text: "Dashed item" }],
        ],
      },
      { kind: "list", items: [[{ kind: "text", text: "After a blank line" }]] },
      { kind: "paragraph", spans: [{ kind: "text", text: "Plain line" }] },
      { kind: "paragraph", spans: [{ kind: "text", text: "______" }] },
      { kind: "paragraph", spans: [{ kind: "text", text: "### Not a heading" }] },
      { kind: "paragraph", spans: [{ kind: "text", text: "#NoSpace" }] },
    ]);
  });

  it("emits a list still pending at the end, and nothing for blank text", () => {
    expect(renderReleaseNotes("* last")).toEqual([
      { kind: "list", items: [[{ kind: "text", text: "last" }]] },
    ]);
    expect(renderReleaseNotes(" \n\n ")).toEqual([]);
  });

  it.each([
    ["a `b` c", ["text:a ", "code:b", "text: c"]],
    ["``", ["text:``"]],
    ["`open", ["text:`open"]],
    ["`x``y`", ["code:x", "code:y"]],
    ["`a` `b`", ["code:a", "text: ", "code:b"]],
  ])("%j spans as %j", (text, spans) => {
    expect(inlineSpans(text).map((span) => `${span.kind}:${span.text}`)).toEqual(spans);
  });

  it("the shipped notes hold three releases, newest first, split by underscore lines", () => {
    const blocks = renderReleaseNotes(shippedNotes);
    const releases = blocks.filter((block) => block.kind === "heading1").map((b) => b.text);
    expect(releases).toEqual([
      "Patch Notes - v1.3.0 - 2026-11-01",
      "Patch Notes - v1.2.0 - 2026-09-08",
      "Patch Notes - v1.1.0 - 2026-08-13",
    ]);
    const separators = blocks.filter(
      (block) => block.kind === "paragraph" && /^_+$/.test(block.spans[0].text),
    );
    expect(separators).toHaveLength(2);
    const sections = blocks.filter((block) => block.kind === "heading2").map((b) => b.text);
    expect(new Set(sections)).toEqual(new Set(["New Features", "Improvements", "Bug Fixes"]));
  });
});
