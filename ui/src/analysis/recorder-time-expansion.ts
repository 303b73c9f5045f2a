// The time-expansion factor of a newly opened file and where it came from: the recorder's
// GUANO "TE" field, the GUANO default, the guess from the declared rate, or the user's factor.
// It reads no file and shows nothing; the caller passes the fields and shows the source.

import type { TranslationKey } from "../i18n/en";
import type { GuanoField } from "../platform/recorder-metadata";

/** Declared rates below this are taken for time-expanded recordings when nothing says more. */
export const TIME_EXPANSION_GUESS_RATE = 96000;
export const GUESSED_TIME_EXPANSION_FACTOR = 10;

export type TimeExpansionSource =
  | "recorder" // the GUANO "TE" field
  | "recorderDefault" // GUANO without "TE", whose default is real time
  | "sampleRate" // the guess from the declared rate
  | "user"; // detection off: the factor in force

export interface TimeExpansionChoice {
  readonly factor: number;
  readonly source: TimeExpansionSource;
}

export interface TimeExpansionInputs {
  /** The file's GUANO fields; empty when it has none or they could not be read. */
  readonly guano: readonly GuanoField[];
  readonly declaredRate: number;
  readonly autoDetect: boolean;
  readonly userFactor: number;
}

const positiveDecimal = /^(\d+(\.\d*)?|\.\d+)$/;

/** A positive finite number written in plain decimals, or null. */
function parseFactor(text: string): number | null {
  const trimmed = text.trim();
  if (!positiveDecimal.test(trimmed)) return null;
  const factor = Number(trimmed);
  return factor > 0 && Number.isFinite(factor) ? factor : null;
}

function guessFromRate(declaredRate: number): TimeExpansionChoice {
  const factor = declaredRate < TIME_EXPANSION_GUESS_RATE ? GUESSED_TIME_EXPANSION_FACTOR : 1;
  return { factor, source: "sampleRate" };
}

/**
 * With detection on, the recorder's word beats the rate guess. A "TE" that is not a positive
 * number says nothing usable, so the rate guess stands as for a file without metadata.
 */
export function chooseTimeExpansion(inputs: TimeExpansionInputs): TimeExpansionChoice {
  if (!inputs.autoDetect) return { factor: inputs.userFactor, source: "user" };
  if (inputs.guano.length === 0) return guessFromRate(inputs.declaredRate);
  const field = inputs.guano.find((candidate) => candidate.key === "TE");
  if (field === undefined) return { factor: 1, source: "recorderDefault" };
  const factor = parseFactor(field.value);
  return factor === null ? guessFromRate(inputs.declaredRate) : { factor, source: "recorder" };
}

/**
 * The factor in force and its origin: the choice made when the file opened while the factor is
 * still that one, otherwise the user's (changed in the settings since, or a blank document).
 */
export function timeExpansionInForce(
  choice: TimeExpansionChoice | null,
  appliedFactor: number,
): TimeExpansionChoice {
  return choice !== null && choice.factor === appliedFactor
    ? choice
    : { factor: appliedFactor, source: "user" };
}

const sourceKeys: Readonly<Record<TimeExpansionSource, TranslationKey>> = {
  recorder: "recorder.expansionSource.recorder",
  recorderDefault: "recorder.expansionSource.recorderDefault",
  sampleRate: "recorder.expansionSource.sampleRate",
  user: "recorder.expansionSource.user",
};

/** The tooltip text that says where the factor came from; it takes a {factor} parameter. */
export function timeExpansionSourceKey(source: TimeExpansionSource): TranslationKey {
  return sourceKeys[source];
}
