// The CSV dialect of the analysis table: reading with a chosen separator and text delimiter, and
// writing with double quotes and CRLF line ends. Pure text in, text out; bytes and their encoding
// are decided elsewhere.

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
 * Reads CSV text character by character with an inside-quotes flag. A quote toggles the flag
 * anywhere in a field and is not kept, except a doubled quote inside quotes, which is one quote.
 * Malformed text never fails: an unterminated quote runs to the end of the text.
 */
function readRecords(text: string, separator: string, quote: string): string[][] {
  const separatorCode = separator.charCodeAt(0);
  const quoteCode = quote.charCodeAt(0);
  const records: string[][] = [];
  let record: string[] = [];
  let field = "";
  // Plain characters are copied in runs: `runStart` is where the current run began.
  let runStart = 0;
  let inQuotes = false;
  const length = text.length;
  for (let i = 0; i < length; i += 1) {
    const code = text.charCodeAt(i);
    if (code === quoteCode) {
      field += text.slice(runStart, i);
      if (inQuotes && i + 1 < length && text.charCodeAt(i + 1) === quoteCode) {
        field += quote;
        i += 1;
      } else {
        inQuotes = !inQuotes;
      }
      runStart = i + 1;
    } else if (inQuotes) {
      continue;
    } else if (code === separatorCode) {
      record.push(field + text.slice(runStart, i));
      field = "";
      runStart = i + 1;
    } else if (code === LINE_FEED || code === CARRIAGE_RETURN) {
      record.push(field + text.slice(runStart, i));
      records.push(record);
      record = [];
      field = "";
      if (code === CARRIAGE_RETURN && i + 1 < length && text.charCodeAt(i + 1) === LINE_FEED) {
        i += 1;
      }
      runStart = i + 1;
    }
  }
  record.push(field + text.slice(runStart));
  // A final line end adds no row; the one exception is a text with no row at all.
  if (records.length === 0 || record.some((cell) => cell !== "")) {
    records.push(record);
  }
  return records;
}

function padded(records: string[][], width: number): string[][] {
  for (const record of records) {
    while (record.length < width) record.push("");
  }
  return records;
}

export function defaultHeaders(count: number, defaultName: DefaultColumnName): string[] {
  return Array.from({ length: count }, (_, i) => defaultName(i + 1));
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
  const body = text.startsWith(BYTE_ORDER_MARK) ? text.slice(1) : text;
  const records = readRecords(body, options.separator, options.quote);
  const width = records.reduce((widest, record) => Math.max(widest, record.length), 1);
  padded(records, width);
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

// Every separator is a single character that needs no escaping inside a character class
// except the vertical bar, which is literal there too.
function quotingPattern(separator: Separator): RegExp {
  return new RegExp(`[${separator}"\r\n]`);
}

function writeLine(
  fields: readonly string[],
  width: number,
  separator: Separator,
  special: RegExp,
) {
  const parts = new Array<string>(width);
  for (let i = 0; i < width; i += 1) {
    const text = fields[i] ?? "";
    parts[i] = special.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
  }
  return parts.join(separator);
}

/**
 * Writes the header line and every row, CRLF between lines and none after the last, without a
 * byte-order mark. Fields holding the separator, a double quote or a line end are double-quoted
 * with inner quotes doubled, whatever delimiter the file was imported with.
 */
export function writeCsv(
  headers: readonly string[],
  rows: readonly (readonly string[])[],
  separator: Separator,
): string {
  const width = headers.length;
  const special = quotingPattern(separator);
  // One join at the end: appending line by line leaves a deep rope that every later reader of
  // the text has to flatten.
  const lines = new Array<string>(rows.length + 1);
  lines[0] = writeLine(headers, width, separator, special);
  for (let i = 0; i < rows.length; i += 1) {
    lines[i + 1] = writeLine(rows[i], width, separator, special);
  }
  return lines.join("\r\n");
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
    readRecords(prefix, options.separator, options.quote).length > needed
      ? prefix
      : text;
  const table = parseCsv(source, options, defaultName);
  return { headers: table.headers, rows: table.rows.slice(0, rowCount) };
}
