"""Measures a recording of the capture sink (mono 32-bit floats at 48 kHz).

Prints JSON: the spans where the level is above silence, their extent (first start to last
end), the dominant frequency within that extent (Hann window, parabolic peak interpolation),
its amplitude, and the amplitude of each frequency asked for, read from the same spectrum.
"""
import json
import sys

import numpy as np

RATE = 48000
WINDOW = 480  # 10 ms
SILENCE_RMS = 0.003


def spans(samples):
    count = len(samples) // WINDOW
    if count == 0:
        return []
    rms = np.sqrt(np.mean(samples[: count * WINDOW].reshape(count, WINDOW) ** 2, axis=1))
    loud = rms > SILENCE_RMS
    found, start = [], None
    for index, on in enumerate(loud):
        if on and start is None:
            start = index
        if not on and start is not None:
            found.append((start * WINDOW / RATE, index * WINDOW / RATE))
            start = None
    if start is not None:
        found.append((start * WINDOW / RATE, count * WINDOW / RATE))
    # Two spans closer than 30 ms are one sound (a quiet stretch of a waveform).
    merged = []
    for span in found:
        if merged and span[0] - merged[-1][1] < 0.03:
            merged[-1] = (merged[-1][0], span[1])
        else:
            merged.append(span)
    return merged


def spectrum(samples):
    window = np.hanning(len(samples))
    magnitude = np.abs(np.fft.rfft(samples * window)) * 2 / window.sum()
    return magnitude


def main():
    samples = np.fromfile(sys.argv[1], dtype="<f4").astype(np.float64)
    probes = [float(value) for value in sys.argv[2:]]
    found = spans(samples)
    result = {"spans": found, "seconds": len(samples) / RATE}
    if found:
        start, end = found[0][0], found[-1][1]
        result["extent"] = [start, end]
        # Leave out the edges, where the sound starts and stops.
        margin = min(0.05, (end - start) / 4)
        piece = samples[int((start + margin) * RATE) : int((end - margin) * RATE)]
        magnitude = spectrum(piece)
        peak = int(np.argmax(magnitude[1:])) + 1
        a, b, c = np.log(magnitude[peak - 1 : peak + 2] + 1e-30)
        offset = 0.5 * (a - c) / (a - 2 * b + c)
        bin_hz = RATE / len(piece)
        result["dominant"] = (peak + offset) * bin_hz
        result["amplitude"] = float(magnitude[peak])
        # The strongest bin within ±50 Hz of each probe.
        result["probes"] = {
            format(probe, "g"): float(
                magnitude[max(1, int((probe - 50) / bin_hz)) : int((probe + 50) / bin_hz) + 1].max()
            )
            for probe in probes
        }
        below = magnitude[1 : int(6000 / bin_hz)]
        result["strongestBelow6k"] = float(below.max()) if len(below) else 0.0
    print(json.dumps(result))


main()
