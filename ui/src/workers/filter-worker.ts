// Runs the editing filters off the interface thread, so a long selection does not freeze the
// window. The arithmetic is the same function the interface runs for short selections.

import { runSections } from "../interaction/editing/audio-filter";
import type { FilterRequest, FilterResponse } from "./filter-protocol";

self.onmessage = (event: MessageEvent<FilterRequest>) => {
  const { id, sections, channels } = event.data;
  let response: FilterResponse;
  try {
    response = { id, channels: channels.map((samples) => runSections(sections, samples)) };
  } catch (error) {
    response = { id, error: error instanceof Error ? error.message : String(error) };
  }
  const transfer = "channels" in response ? response.channels.map((c) => c.buffer) : [];
  (self as unknown as Worker).postMessage(response, transfer);
};
