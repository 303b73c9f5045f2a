// A small night of recordings as the core would describe it, for the explorer's tests.

import type { AudioNode } from "../document-commands";
import type { ExplorerRow, ExplorerRows } from "./explorer-rows";

export function file(path: string): AudioNode {
  return { name: path.slice(path.lastIndexOf("/") + 1), path, kind: "file", children: [] };
}

export function directory(path: string, children: AudioNode[]): AudioNode {
  return { name: path.slice(path.lastIndexOf("/") + 1), path, kind: "directory", children };
}

/**
 * /night
 *   site-a/ bat_001.wav, Écho_02.wav
 *   site-b/ deep/ noise.wav
 *   BAT_top.WAV, wind.wav
 */
export const NIGHT = directory("/night", [
  directory("/night/site-a", [
    file("/night/site-a/bat_001.wav"),
    file("/night/site-a/Écho_02.wav"),
  ]),
  directory("/night/site-b", [
    directory("/night/site-b/deep", [file("/night/site-b/deep/noise.wav")]),
  ]),
  file("/night/BAT_top.WAV"),
  file("/night/wind.wav"),
]);

/** Each row as "depth name" with "+" for an open directory and "-" for a closed one. */
export function rowLines(rows: ExplorerRows) {
  return rowList(rows).map(({ depth, expanded, node }) => {
    const mark = node.kind === "directory" ? (expanded ? "+" : "-") : "";
    return `${depth} ${mark}${node.name}`;
  });
}

export function rowList(rows: ExplorerRows): ExplorerRow[] {
  return Array.from({ length: rows.count }, (_, index) => rows.row(index));
}
