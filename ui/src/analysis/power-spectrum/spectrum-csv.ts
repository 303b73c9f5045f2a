// The power spectrum as CSV text for a spreadsheet: a first line naming the interval and the
// settings, the column names, then one row per bin (frequency in hertz, level in dB). Saving and
// copying the text are the window's business.

import type { PowerSpectrumResult } from "./power-spectrum-types";

/** Quotes a field that holds a comma, a quote or a line break. */
function csvField(text: string): string {
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

export function powerSpectrumCsv(result: PowerSpectrumResult): string {
  const { settings } = result;
  const about = [
    `Interval ${result.interval}`,
    `FFT ${settings.fftSize}`,
    `window ${settings.windowKind}`,
    "overlap 75 %",
    "strongest half of the frames averaged",
  ].join("; ");
  const lines = [csvField(about), "Frequency (Hz),Level (dB)"];
  for (const point of result.values) {
    // Enough digits to keep every bin's frequency exact for the usual rates.
    lines.push(`${Number(point.frequency.toFixed(6))},${point.decibels.toFixed(4)}`);
  }
  return `${lines.join("\r\n")}\r\n`;
}
