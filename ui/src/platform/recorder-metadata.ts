// The core's recorder metadata command: the GUANO fields and LIST/INFO texts a detector wrote
// into a WAV file, as ordered lists of texts. Interpreting the fields is left to the callers.

import { invokeCommand } from "./invoke";

/** One "Key: value" line of the GUANO chunk; keys may be namespaced as "Vendor|Key". */
export interface GuanoField {
  readonly key: string;
  readonly value: string;
}

/** One text of a LIST/INFO chunk, under its four-letter id ("INAM", "ICMT", ...). */
export interface InfoText {
  readonly id: string;
  readonly text: string;
}

/** Both lists in file order; empty when the file carries no such chunk. */
export interface RecorderMetadata {
  readonly guano: readonly GuanoField[];
  readonly info: readonly InfoText[];
}

/** Rejects with the core's text, the same texts as read_wav_metadata. */
export function readWavRecorderMetadata(path: string): Promise<RecorderMetadata> {
  return invokeCommand<RecorderMetadata>("read_wav_recorder_metadata", { path });
}
