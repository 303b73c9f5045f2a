"""What a saved edit must hold, computed independently of the application with Python's wave
module, NumPy and SciPy; answers JSON on standard output.

  edit_reference.py filter ORIGINAL SAVED FAMILY KIND ORDER CUTOFF START END
      SciPy's filter (butter, or ellip with 1 dB ripple and 60 dB attenuation, as second-order
      sections from zero state) over frames [START, END) of every channel of the 16-bit
      ORIGINAL, written back to 16 bits as the saver does; answers the largest difference from
      SAVED in 16-bit steps inside the range and whether every frame outside it is unchanged.
  edit_reference.py segments ORIGINAL SAVED [CHANNEL] A:B [A:B ...]
      whether SAVED holds exactly the frames A:B of ORIGINAL one after another (only CHANNEL of
      them when it is given as a number).
"""

import json
import sys
import wave

import numpy as np
from scipy import signal


def read16(path):
    with wave.open(path, "rb") as source:
        if source.getsampwidth() != 2:
            raise SystemExit(f"{path}: not 16-bit")
        frames = source.readframes(source.getnframes())
        channels = source.getnchannels()
        rate = source.getframerate()
    return np.frombuffer(frames, dtype="<i2").reshape(-1, channels), rate


def as16(samples):
    # The saver's rule: scale by 32768, truncate toward zero, keep within the 16-bit range.
    return np.clip(np.trunc(samples.astype(np.float32).astype(np.float64) * 32768), -32768, 32767)


def filtered(arguments):
    original_path, saved_path, family, kind, order, cutoff, start, end = arguments
    order, cutoff, start, end = int(order), float(cutoff), int(start), int(end)
    original, rate = read16(original_path)
    saved, saved_rate = read16(saved_path)
    if family == "butterworth":
        sos = signal.butter(order, cutoff, btype=kind, fs=rate, output="sos")
    else:
        sos = signal.ellip(order, 1, 60, cutoff, btype=kind, fs=rate, output="sos")
    inside = (original[start:end].astype(np.float32) / np.float32(32768)).astype(np.float64)
    expected = as16(signal.sosfilt(sos, inside, axis=0))
    outside = np.ones(len(original), dtype=bool)
    outside[start:end] = False
    same_shape = saved.shape == original.shape and saved_rate == rate
    return {
        "sameShape": same_shape,
        "worstSteps": float(np.max(np.abs(saved[start:end] - expected))) if same_shape else None,
        "outsideUnchanged": bool(same_shape and np.array_equal(saved[outside], original[outside])),
    }


def segments(arguments):
    original_path, saved_path, *rest = arguments
    original, rate = read16(original_path)
    saved, saved_rate = read16(saved_path)
    if rest and ":" not in rest[0]:
        original = original[:, [int(rest[0])]]
        rest = rest[1:]
    pieces = []
    for piece in rest:
        a, b = (int(value) for value in piece.split(":"))
        pieces.append(original[a:b])
    expected = np.concatenate(pieces)
    equal = saved.shape == expected.shape and saved_rate == rate and np.array_equal(saved, expected)
    first = None
    if not equal and saved.shape == expected.shape:
        first = int(np.argmax(np.any(saved != expected, axis=1)))
    return {
        "equal": bool(equal),
        "frames": [len(saved), len(expected)],
        "channels": [saved.shape[1], expected.shape[1]],
        "firstDifference": first,
    }


if __name__ == "__main__":
    command, *arguments = sys.argv[1:]
    print(json.dumps({"filter": filtered, "segments": segments}[command](arguments)))
