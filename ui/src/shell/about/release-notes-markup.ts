// The release notes' small markup turned into blocks: level-1 and level-2 headings, paragraphs and
// bulleted lists, with backtick spans as inline code. It only reads text; drawing is the view's.

export type InlineSpan =
  | { readonly kind: "text"; readonly text: string }
  | { readonly kind: "code"; readonly text: string };

export type NotesBlock =
  | { readonly kind: "heading1"; readonly text: string }
  | { readonly kind: "heading2"; readonly text: string }
  | { readonly kind: "paragraph"; readonly spans: readonly InlineSpan[] }
  | { readonly kind: "list"; readonly items: readonly (readonly InlineSpan[])[] };

/** Text with every backtick-enclosed run of non-backticks shown as code, the backticks dropped. */
export function inlineSpans(text: string): InlineSpan[] {
  const spans: InlineSpan[] = [];
  let rest = 0;
  for (const match of text.matchAll(/`([^`]+)`/g)) {
    if (match.index > rest) spans.push({ kind: "text", text: text.slice(rest, match.index) });
    spans.push({ kind: "code", text: match[1] });
    rest = match.index + match[0].length;
  }
  if (rest < text.length) spans.push({ kind: "text", text: text.slice(rest) });
  return spans;
}

function listItemText(line: string): string | null {
  return line.startsWith("* ") || line.startsWith("- ") ? line.slice(2).trim() : null;
}

export function renderReleaseNotes(source: string): NotesBlock[] {
  const blocks: NotesBlock[] = [];
  let pending: string[] = [];
  const endList = () => {
    if (pending.length > 0) blocks.push({ kind: "list", items: pending.map(inlineSpans) });
    pending = [];
  };
  for (const line of source
    .replace(/\r\n/g, "\n")
    .split("\n")
    .map((raw) => raw.trim())) {
    const item = listItemText(line);
    if (line === "") {
      endList();
    } else if (item !== null) {
      pending.push(item);
    } else {
      endList();
      if (line.startsWith("## ")) blocks.push({ kind: "heading2", text: line.slice(3) });
      else if (line.startsWith("# ")) blocks.push({ kind: "heading1", text: line.slice(2) });
      else blocks.push({ kind: "paragraph", spans: inlineSpans(line) });
    }
  }
  endList();
  return blocks;
}
