// Messages between the interface and the filter worker: a request carries an id, the sections
// and the channels to filter (transferred, not copied); the answer carries the same id.

import type { SecondOrderSection } from "../interaction/editing/audio-filter";

export interface FilterRequest {
  readonly id: number;
  readonly sections: readonly SecondOrderSection[];
  readonly channels: Float32Array<ArrayBuffer>[];
}

export type FilterResponse =
  | { readonly id: number; readonly channels: Float32Array<ArrayBuffer>[] }
  | { readonly id: number; readonly error: string };
