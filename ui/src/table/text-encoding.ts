// Which encoding a table is saved in: the one its file was read in, unless the table now holds a
// character that Windows-1252 cannot represent, which moves it to UTF-8 with a byte-order mark
// (spreadsheet programs then still read it as UTF-8). Bytes themselves are written by the core.

/** How the core read a table file: UTF-8, or Windows-1252 when the bytes were not valid UTF-8. */
export type ReadEncoding = "utf-8" | "windows-1252";

/** What the core is asked to write. */
export type SaveEncoding = ReadEncoding | "utf-8-bom";

// The characters Windows-1252 places at 0x80-0x9F. Its five unassigned bytes stand for the C1
// controls of the same value, so any byte read from such a file is written back unchanged.
const HIGH_CONTROL_BLOCK = "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ";
const EXTRA_CHARACTERS = new Set(HIGH_CONTROL_BLOCK);

export function fitsWindows1252(text: string): boolean {
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    // Fast path for the common Latin range before the set lookup.
    if (code < 0x80 || (code >= 0xa0 && code <= 0xff)) continue;
    if (!EXTRA_CHARACTERS.has(text[i])) return false;
  }
  return true;
}

export function readEncodingOf(value: unknown): ReadEncoding {
  return value === "windows-1252" ? "windows-1252" : "utf-8";
}

/** `texts` are every text the saved file holds beyond plain ASCII punctuation and line ends. */
export function saveEncodingFor(read: SaveEncoding, texts: Iterable<string>): SaveEncoding {
  if (read !== "windows-1252") return read;
  for (const text of texts) if (!fitsWindows1252(text)) return "utf-8-bom";
  return read;
}
