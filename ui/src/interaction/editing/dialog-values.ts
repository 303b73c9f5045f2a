// What the volume and filter dialogs' number fields hold once applied: text typed by the user
// turned into a value inside the field's bounds. The fields' drawing is elsewhere.

/** The largest cutoff the filter field offers at a document's own rate. */
export function highestCutoff(sampleRate: number): number {
  return Math.max(1, sampleRate / 2 - 1);
}

/** Percent from the volume field: at least 0; text that is not a number keeps `previous`. */
export function volumeFromField(text: string, previous: number): number {
  const value = Number(text);
  if (text.trim() === "" || !Number.isFinite(value)) return previous;
  return Math.max(0, value);
}

/** Hertz from the cutoff field, inside [1, highestCutoff]; text that is not a number keeps `previous`. */
export function cutoffFromField(text: string, previous: number, sampleRate: number): number {
  const value = Number(text);
  if (text.trim() === "" || !Number.isFinite(value)) return previous;
  return Math.min(highestCutoff(sampleRate), Math.max(1, value));
}
