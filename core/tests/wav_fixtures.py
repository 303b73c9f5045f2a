"""WAV fixtures for wav_reader_test, each with the samples an independent decoder reads from it.

Usage: /usr/bin/python3 wav_fixtures.py OUT_DIR

Writes NAME.wav and NAME.f32 (the expected samples as little-endian 32-bit floats, all frames
of channel 0, then channel 1, ...) for every fixture, and manifest.json describing them. PCM
files come from Python's wave module and are decoded back through it with NumPy; float,
extensible and padded-frame files are laid out here and their samples converted by NumPy;
further files are made by sox and decoded by sox into raw 64-bit floats.
"""

import json
import os
import struct
import subprocess
import sys
import wave

import numpy as np

RNG = np.random.default_rng(20240611)
FRAMES = 9001  # spans several of the reader's 16 KiB conversion chunks at every width


def pcm_values(bits, frames, channels):
    """Random integers over the full range of the depth, with both extremes and zero."""
    if bits == 8:
        low, high = 0, 255
    else:
        low, high = -(2 ** (bits - 1)), 2 ** (bits - 1) - 1
    values = RNG.integers(low, high, size=(frames, channels), endpoint=True, dtype=np.int64)
    values[0, :] = low
    values[1, :] = high
    values[2, :] = 128 if bits == 8 else 0
    return values


def pcm_bytes(values, bits, sample_bytes=None):
    """Interleaved little-endian PCM, each sample in `sample_bytes` bytes (padding zero)."""
    width = bits // 8
    sample_bytes = sample_bytes or width
    unsigned = values.astype(np.int64) & ((1 << bits) - 1)
    out = np.zeros(values.shape + (sample_bytes,), dtype=np.uint8)
    for i in range(width):
        out[..., i] = (unsigned >> (8 * i)) & 0xFF
    return out.tobytes()


def decode_pcm(raw, bits, channels):
    """Samples as the float table defines them, from interleaved PCM bytes."""
    width = bits // 8
    frames = len(raw) // (width * channels)
    b = np.frombuffer(raw, dtype=np.uint8)[: frames * width * channels].reshape(-1, width)
    value = np.zeros(b.shape[0], dtype=np.int64)
    for i in range(width):
        value |= b[:, i].astype(np.int64) << (8 * i)
    if bits == 8:
        value -= 128
        scale = 128.0
    else:
        value = np.where(value >= 2 ** (bits - 1), value - 2**bits, value)
        scale = float(2 ** (bits - 1))
    floats = (value.astype(np.float64) / scale).astype(np.float32)
    return floats.reshape(frames, channels)


def riff(chunks):
    body = b"WAVE" + b"".join(
        cid + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
        for cid, data in chunks
    )
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt_chunk(tag, channels, rate, block_align, bits, extensible_sub_format=None):
    base = struct.pack("<HHIIHH", tag, channels, rate, rate * block_align, block_align, bits)
    if extensible_sub_format is None:
        return base
    guid_tail = bytes.fromhex("000000001000800000aa00389b71")
    mask = (1 << channels) - 1
    return base + struct.pack("<HHIH", 22, bits, mask, extensible_sub_format) + guid_tail


manifest = []


def save(out_dir, name, wav_bytes_or_none, expected, fmt, source):
    """expected: float32 array of shape (frames, channels)."""
    if wav_bytes_or_none is not None:
        with open(os.path.join(out_dir, name + ".wav"), "wb") as f:
            f.write(wav_bytes_or_none)
    np.ascontiguousarray(expected.T, dtype="<f4").tofile(os.path.join(out_dir, name + ".f32"))
    frames, channels = expected.shape
    manifest.append(
        {
            "name": name,
            "source": source,
            "audioFormat": fmt["format"],
            "channels": channels,
            "sampleRate": fmt["rate"],
            "blockAlign": fmt["block_align"],
            "bitsPerSample": fmt["bits"],
            "sampleCount": frames,
        }
    )


def wave_module_fixtures(out_dir):
    for bits in (8, 16, 24, 32):
        for channels in (1, 2, 3, 6):
            name = f"wave_pcm{bits}_{channels}ch"
            path = os.path.join(out_dir, name + ".wav")
            values = pcm_values(bits, FRAMES, channels)
            rate = 44100 if channels % 2 else 384000
            with wave.open(path, "wb") as w:
                w.setnchannels(channels)
                w.setsampwidth(bits // 8)
                w.setframerate(rate)
                w.writeframes(pcm_bytes(values, bits))
            with wave.open(path, "rb") as r:
                expected = decode_pcm(r.readframes(r.getnframes()), bits, r.getnchannels())
            fmt = {"format": 1, "rate": rate, "block_align": channels * bits // 8, "bits": bits}
            save(out_dir, name, None, expected, fmt, "wave")


def float_fixtures(out_dir):
    special = np.array([0.0, -0.0, 1.0, -1.0, 1.5, -3.25, 1e-40, np.inf, -np.inf, 1e300])
    for bits, dtype in ((32, "<f4"), (64, "<f8")):
        for channels in (1, 2, 5):
            values = RNG.normal(0.0, 0.6, size=(FRAMES, channels))
            values[: len(special), 0] = special
            with np.errstate(over="ignore"):
                stored = values.astype(dtype)
                expected = stored.astype(np.float32)
            rate = 250000
            fmt = {"format": 3, "rate": rate, "block_align": channels * bits // 8, "bits": bits}
            wav = riff(
                [
                    (b"fmt ", fmt_chunk(3, channels, rate, fmt["block_align"], bits) + b"\0\0"),
                    (b"fact", struct.pack("<I", FRAMES)),
                    (b"data", stored.tobytes()),
                ]
            )
            save(out_dir, f"float{bits}_{channels}ch", wav, expected, fmt, "numpy")


def extensible_fixtures(out_dir):
    channels, rate = 4, 192000
    values = pcm_values(24, FRAMES, channels)
    fmt = {"format": 1, "rate": rate, "block_align": channels * 3, "bits": 24}
    wav = riff(
        [
            (b"fmt ", fmt_chunk(0xFFFE, channels, rate, channels * 3, 24, 1)),
            (b"data", pcm_bytes(values, 24)),
        ]
    )
    save(out_dir, "extensible_pcm24_4ch", wav, decode_pcm(pcm_bytes(values, 24), 24, channels),
         fmt, "numpy")

    channels = 2
    stored = RNG.uniform(-2.0, 2.0, size=(FRAMES, channels)).astype("<f4")
    fmt = {"format": 3, "rate": rate, "block_align": channels * 4, "bits": 32}
    wav = riff(
        [
            (b"LIST", b"INFOISFT\x05\0\0\0sox!\0"),
            (b"fmt ", fmt_chunk(0xFFFE, channels, rate, channels * 4, 32, 3)),
            (b"data", stored.tobytes()),
        ]
    )
    save(out_dir, "extensible_float32_2ch", wav, stored.astype(np.float32), fmt, "numpy")


def padded_fixtures(out_dir):
    """Frames wider than their samples: every sample keeps its place, the padding is junk."""
    for bits, channels, block_align in ((16, 1, 4), (24, 2, 8), (8, 3, 4), (32, 1, 6)):
        values = pcm_values(bits, FRAMES, channels)
        width = bits // 8
        frame = np.frombuffer(pcm_bytes(values, bits), dtype=np.uint8).reshape(FRAMES, -1)
        padded = RNG.integers(0, 255, size=(FRAMES, block_align), dtype=np.uint8)
        padded[:, : channels * width] = frame
        rate = 96000
        fmt = {"format": 1, "rate": rate, "block_align": block_align, "bits": bits}
        wav = riff(
            [
                (b"fmt ", fmt_chunk(1, channels, rate, block_align, bits)),
                (b"data", padded.tobytes()),
            ]
        )
        expected = decode_pcm(pcm_bytes(values, bits), bits, channels)
        save(out_dir, f"padded_pcm{bits}_{channels}ch_align{block_align}", wav, expected, fmt,
             "numpy")


def sox_fixtures(out_dir):
    tones = ["sine", "300", "square", "1100", "sawtooth", "2500", "triangle", "40"]
    for name, channels, encoding, bits, rate in (
        ("sox_u8_1ch", 1, "unsigned-integer", 8, 22050),
        ("sox_s16_6ch", 6, "signed-integer", 16, 48000),
        ("sox_s24_3ch", 3, "signed-integer", 24, 500000),
        ("sox_s32_2ch", 2, "signed-integer", 32, 44100),
        ("sox_f32_2ch", 2, "floating-point", 32, 384000),
    ):
        path = os.path.join(out_dir, name + ".wav")
        synth = ["synth", f"{FRAMES}s"]
        for c in range(channels):
            synth += [tones[(2 * c) % 8], str(int(tones[(2 * c + 1) % 8]) * (c + 1))]
        subprocess.run(
            ["sox", "-D", "-r", str(rate), "-c", str(channels), "-n",
             "-r", str(rate), "-c", str(channels), "-e", encoding,
             "-b", str(bits), path] + synth + ["gain", "-1"],
            check=True,
        )
        raw = subprocess.run(
            ["sox", "-D", path, "-t", "raw", "-e", "floating-point", "-b", "64", "-L", "-"],
            check=True, capture_output=True,
        ).stdout
        # sox's own 32-bit float output quantises in steps of 2^-24; its 64-bit output is exact,
        # so the rounding to 32 bits is NumPy's (to nearest).
        expected = np.frombuffer(raw, dtype="<f8").astype(np.float32).reshape(-1, channels)
        fmt = {"format": 3 if encoding == "floating-point" else 1, "rate": rate,
               "block_align": channels * bits // 8, "bits": bits}
        save(out_dir, name, None, expected, fmt, "sox")


def main():
    out_dir = sys.argv[1]
    wave_module_fixtures(out_dir)
    float_fixtures(out_dir)
    extensible_fixtures(out_dir)
    padded_fixtures(out_dir)
    sox_fixtures(out_dir)
    with open(os.path.join(out_dir, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1)


if __name__ == "__main__":
    main()
