// The CSV dialect of the analysis table: reading with a chosen separator and text delimiter, and
// writing with double quotes and CRLF line ends as UTF-8 bytes. Reading takes text already
// decoded; which encoding a file is finally saved in is decided elsewhere.

export type Separator = ";" | "," | "\t" | "|";
export type QuoteCharacter = '"' | "'";

export const SEPARATORS: readonly Separator[] = [";", ",", "\t", "|"];
export const QUOTE_CHARACTERS: readonly QuoteCharacter[] = ['"', "'"];

export interface ImportOptions {
  readonly separator: Separator;
  readonly quote: QuoteCharacter;
  readonly firstRowHeader: boolean;
}

export const DEFAULT_IMPORT_OPTIONS: ImportOptions = {
  separator: ";",
  quote: '"',
  firstRowHeader: true,
};

/** The localised default name of a column, from its 1-based index. */
export type DefaultColumnName = (index: number) => string;

export interface ParsedTable {
  readonly headers: readonly string[];
  readonly rows: readonly (readonly string[])[];
}

const LINE_FEED = 10;
const CARRIAGE_RETURN = 13;
const BYTE_ORDER_MARK = "\uFEFF";

/**
 * Where each field of a CSV text lies, without a string per field: the form a worker sends back,
 * two buffers and the few texts that quotes changed, instead of one cloned string per cell.
 */
export interface ScannedRecords {
  /**
   * Two numbers per field: its start and end offsets in the text, or, for a field whose text is
   * not its span (it held quotes), -1 - k and 0, meaning `decoded[k]`.
   */
  readonly fields: Int32Array;
  /** Per record, the index of its first field after it (a running count of fields). */
  readonly recordEnds: Int32Array;
  readonly decoded: readonly string[];
}

/** An Int32Array that doubles as values are appended. */
class IntList {
  private values: Int32Array;
  length = 0;

  constructor(capacity: number) {
    this.values = new Int32Array(Math.max(16, capacity));
  }

  push(value: number): void {
    if (this.length === this.values.length) {
      const grown = new Int32Array(this.values.length * 2);
      grown.set(this.values);
      this.values = grown;
    }
    this.values[this.length++] = value;
  }

  get(index: number): number {
    return this.values[index];
  }

  /** The values appended, in a buffer of their own that can be transferred. */
  toArray(): Int32Array {
    return this.values.slice(0, this.length);
  }
}

/**
 * Reads CSV text character by character with an inside-quotes flag. A quote toggles the flag
 * anywhere in a field and is not kept, except a doubled quote inside quotes, which is one quote.
 * Malformed text never fails: an unterminated quote runs to the end of the text.
 */
export function scanRecords(text: string, separator: string, quote: string): ScannedRecords {
  const separatorCode = separator.charCodeAt(0);
  const quoteCode = quote.charCodeAt(0);
  const length = text.length;
  // Roughly one field per ten characters in classifier output; the lists grow when it is wrong.
  const fields = new IntList(length / 5);
  const recordEnds = new IntList(length / 60);
  const decoded: string[] = [];
  let fieldStart = 0;
  // A field that held a quote is built up as text: `held` so far, then the run from `runStart`.
  let held: string | null = null;
  let runStart = 0;
  let inQuotes = false;
  const endField = (end: number) => {
    if (held === null) {
      fields.push(fieldStart);
      fields.push(end);
    } else {
      decoded.push(held + text.slice(runStart, end));
      fields.push(-decoded.length);
      fields.push(0);
      held = null;
    }
  };
  for (let i = 0; i < length; i += 1) {
    const code = text.charCodeAt(i);
    if (code === quoteCode) {
      held = (held ?? "") + text.slice(runStart, i);
      if (inQuotes && i + 1 < length && text.charCodeAt(i + 1) === quoteCode) {
        held += quote;
        i += 1;
      } else {
        inQuotes = !inQuotes;
      }
      runStart = i + 1;
    } else if (inQuotes) {
      continue;
    } else if (code === separatorCode) {
      endField(i);
      fieldStart = runStart = i + 1;
    } else if (code === LINE_FEED || code === CARRIAGE_RETURN) {
      endField(i);
      recordEnds.push(fields.length / 2);
      if (code === CARRIAGE_RETURN && i + 1 < length && text.charCodeAt(i + 1) === LINE_FEED) {
        i += 1;
      }
      fieldStart = runStart = i + 1;
    }
  }
  const lastStart = recordEnds.length === 0 ? 0 : recordEnds.get(recordEnds.length - 1);
  endField(length);
  // A final line end adds no row; the one exception is a text with no row at all.
  let lastEmpty = true;
  for (let f = lastStart; f < fields.length / 2 && lastEmpty; f += 1) {
    const start = fields.get(2 * f);
    lastEmpty = start < 0 ? decoded[-1 - start] === "" : fields.get(2 * f + 1) === start;
  }
  if (recordEnds.length === 0 || !lastEmpty) recordEnds.push(fields.length / 2);
  return { fields: fields.toArray(), recordEnds: recordEnds.toArray(), decoded };
}

/** The records' texts, each padded with empty fields to the widest record (at least one). */
function recordsOf(text: string, scanned: ScannedRecords): string[][] {
  const { fields, recordEnds, decoded } = scanned;
  let width = 1;
  let first = 0;
  for (const end of recordEnds) {
    width = Math.max(width, end - first);
    first = end;
  }
  const records = new Array<string[]>(recordEnds.length);
  first = 0;
  for (let r = 0; r < recordEnds.length; r += 1) {
    const end = recordEnds[r];
    const record: string[] = [];
    for (let f = first; f < end; f += 1) {
      const start = fields[2 * f];
      record.push(start >= 0 ? text.slice(start, fields[2 * f + 1]) : decoded[-1 - start]);
    }
    while (record.length < width) record.push("");
    records[r] = record;
    first = end;
  }
  return records;
}

export function defaultHeaders(count: number, defaultName: DefaultColumnName): string[] {
  return Array.from({ length: count }, (_, i) => defaultName(i + 1));
}

/** The text a parse reads: without a leading byte-order mark. */
export function csvBody(text: string): string {
  return text.startsWith(BYTE_ORDER_MARK) ? text.slice(1) : text;
}

/**
 * Parses CSV text into rectangular rows. A leading byte-order mark is dropped. With
 * `firstRowHeader` the first row gives the headers, else they are the default names; an empty
 * text gives one default-named column. A table without data rows gets one row of empty cells.
 */
export function parseCsv(
  text: string,
  options: ImportOptions,
  defaultName: DefaultColumnName,
): ParsedTable {
  const body = csvBody(text);
  return tableOfScan(
    body,
    scanRecords(body, options.separator, options.quote),
    options,
    defaultName,
  );
}

/** The table of a text `scanRecords` has read (the text without its byte-order mark). */
export function tableOfScan(
  body: string,
  scanned: ScannedRecords,
  options: ImportOptions,
  defaultName: DefaultColumnName,
): ParsedTable {
  const records = recordsOf(body, scanned);
  const width = records[0].length;
  let headers: string[];
  let rows: string[][];
  if (body === "") {
    headers = defaultHeaders(1, defaultName);
    rows = [];
  } else if (options.firstRowHeader) {
    headers = records[0];
    rows = records.slice(1);
  } else {
    headers = defaultHeaders(width, defaultName);
    rows = records;
  }
  if (rows.length === 0) {
    rows = [headers.map(() => "")];
  }
  return { headers, rows };
}

const DOUBLE_QUOTE = 34;

/**
 * UTF-8 bytes appended field by field into one buffer sized from the cells' lengths: a table of
 * 100,000 rows then makes no string per line, no joined text and no second pass to encode it.
 * Reading a cell's length costs nothing, unlike reading its characters, so the size is known
 * before the first byte; only text beyond the Latin range or many quotes makes it grow.
 */
class Utf8Writer {
  private bytes: Uint8Array;
  private length = 0;
  /** 1 at the ASCII codes that make a field need quotes: the separator, a double quote, line ends. */
  private readonly special = new Uint8Array(128);

  constructor(separatorCode: number, expectedLength: number) {
    this.bytes = new Uint8Array(Math.max(1 << 16, expectedLength));
    for (const code of [separatorCode, DOUBLE_QUOTE, LINE_FEED, CARRIAGE_RETURN]) {
      this.special[code] = 1;
    }
  }

  private reserve(count: number): void {
    if (this.length + count <= this.bytes.length) return;
    const grown = new Uint8Array(Math.max(this.bytes.length * 2, this.length + count));
    grown.set(this.bytes.subarray(0, this.length));
    this.bytes = grown;
  }

  lineEnd(): void {
    this.reserve(2);
    this.bytes[this.length++] = CARRIAGE_RETURN;
    this.bytes[this.length++] = LINE_FEED;
  }

  /**
   * The text's UTF-8 bytes, after `separatorCode` unless it is -1, as they stand unless the text
   * holds the separator, a double quote or a line end: then enclosed in double quotes with inner
   * ones doubled. Such texts are rare, so each text is written unquoted at once and only written
   * again when one of them turns up.
   */
  field(text: string, separatorCode: number): void {
    // At most three bytes per UTF-16 unit (a doubled quote takes two, a surrogate pair four).
    this.reserve(text.length * 3 + 3);
    if (separatorCode >= 0) this.bytes[this.length++] = separatorCode;
    const start = this.length;
    if (!this.encode(text, false)) {
      this.length = start;
      this.bytes[this.length++] = DOUBLE_QUOTE;
      this.encode(text, true);
      this.bytes[this.length++] = DOUBLE_QUOTE;
    }
  }

  /**
   * Appends the text; false, part way, at a character that makes it need quotes. Inside quotes
   * only double quotes are doubled.
   */
  private encode(text: string, quoted: boolean): boolean {
    const bytes = this.bytes;
    const special = this.special;
    let at = this.length;
    const length = text.length;
    for (let i = 0; i < length; i += 1) {
      let code = text.charCodeAt(i);
      if (code < 0x80) {
        if (special[code] !== 0) {
          if (!quoted) return false;
          if (code === DOUBLE_QUOTE) bytes[at++] = DOUBLE_QUOTE;
        }
        bytes[at++] = code;
        continue;
      }
      if (code < 0x800) {
        bytes[at++] = 0xc0 | (code >> 6);
        bytes[at++] = 0x80 | (code & 0x3f);
        continue;
      }
      if (code >= 0xd800 && code <= 0xdfff) {
        const next = i + 1 < length ? text.charCodeAt(i + 1) : 0;
        if (code <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
          code = 0x10000 + ((code - 0xd800) << 10) + (next - 0xdc00);
          i += 1;
          bytes[at++] = 0xf0 | (code >> 18);
          bytes[at++] = 0x80 | ((code >> 12) & 0x3f);
          bytes[at++] = 0x80 | ((code >> 6) & 0x3f);
          bytes[at++] = 0x80 | (code & 0x3f);
          continue;
        }
        // A lone surrogate is written as U+FFFD, as any UTF-8 encoder of the page does.
        code = 0xfffd;
      }
      bytes[at++] = 0xe0 | (code >> 12);
      bytes[at++] = 0x80 | ((code >> 6) & 0x3f);
      bytes[at++] = 0x80 | (code & 0x3f);
    }
    this.length = at;
    return true;
  }

  result(): Uint8Array {
    return this.bytes.subarray(0, this.length);
  }
}

function writeLine(
  writer: Utf8Writer,
  fields: readonly string[],
  width: number,
  separatorCode: number,
) {
  for (let i = 0; i < width; i += 1) {
    writer.field(fields[i] ?? "", i > 0 ? separatorCode : -1);
  }
}

/** The bytes a line takes, with its line end, when it is all ASCII and no field is quoted. */
function plainLineLength(fields: readonly string[], width: number): number {
  let total = width + 1;
  for (let i = 0; i < width && i < fields.length; i += 1) total += fields[i]?.length ?? 0;
  return total;
}

/**
 * Writes the header line and every row as UTF-8 bytes, CRLF between lines and none after the
 * last, without a byte-order mark. Fields holding the separator, a double quote or a line end are
 * double-quoted with inner quotes doubled, whatever delimiter the file was imported with.
 */
export function writeCsv(
  headers: readonly string[],
  rows: readonly (readonly string[])[],
  separator: Separator,
): Uint8Array {
  const width = headers.length;
  const separatorCode = separator.charCodeAt(0);
  // A little room beyond the plain length keeps a few accents or quotes from doubling the buffer.
  let expected = plainLineLength(headers, width);
  for (const row of rows) expected += plainLineLength(row, width);
  const writer = new Utf8Writer(separatorCode, expected + (expected >> 4));
  writeLine(writer, headers, width, separatorCode);
  for (const row of rows) {
    writer.lineEnd();
    writeLine(writer, row, width, separatorCode);
  }
  return writer.result();
}

const PREVIEW_PREFIX_LENGTH = 64 * 1024;

/**
 * The headers and first data rows of a parse, for a preview re-made on every option change. A
 * prefix of a large text is enough once it holds a row beyond those shown, since every row
 * before that one is then complete.
 */
export function previewCsv(
  text: string,
  options: ImportOptions,
  defaultName: DefaultColumnName,
  rowCount: number,
): ParsedTable {
  const prefix = text.slice(0, PREVIEW_PREFIX_LENGTH);
  const needed = rowCount + (options.firstRowHeader ? 1 : 0) + 1;
  const source =
    prefix.length < text.length &&
    scanRecords(prefix, options.separator, options.quote).recordEnds.length > needed
      ? prefix
      : text;
  const table = parseCsv(source, options, defaultName);
  return { headers: table.headers, rows: table.rows.slice(0, rowCount) };
}
