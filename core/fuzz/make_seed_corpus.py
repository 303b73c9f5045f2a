"""Seed corpus for wav_reader_fuzz: small WAV files of every supported layout and near misses.

Usage: /usr/bin/python3 make_seed_corpus.py OUT_DIR

Only the standard library is used, so the corpus can be rebuilt anywhere before a fuzzing run;
nothing it writes is meant to be kept.
"""

import os
import random
import struct
import sys
import wave

FRAMES = 37  # odd, so 8-bit mono data needs its pad byte
rng = random.Random(7)


def chunk(cid, body, declared=None):
    size = len(body) if declared is None else declared
    return cid + struct.pack("<I", size) + body + (b"\0" if len(body) % 2 else b"")


def riff(chunks, prefix=b"", riff_size=None):
    body = b"WAVE" + b"".join(chunks)
    size = len(body) if riff_size is None else riff_size
    return prefix + b"RIFF" + struct.pack("<I", size) + body


def fmt(tag, channels, rate, block_align, bits, extra=b""):
    return struct.pack("<HHIIHH", tag, channels, rate, rate * block_align, block_align, bits) + extra


def extensible(channels, rate, block_align, bits, sub_format):
    guid_tail = bytes.fromhex("000000001000800000aa00389b71")
    extra = struct.pack("<HHIH", 22, bits, (1 << channels) - 1, sub_format) + guid_tail
    return fmt(0xFFFE, channels, rate, block_align, bits, extra)


def noise(length):
    return bytes(rng.randrange(256) for _ in range(length))


def seeds(out_dir):
    for bits in (8, 16, 24, 32):
        for channels in (1, 2, 3):
            path = os.path.join(out_dir, f"wave_pcm{bits}_{channels}ch.wav")
            with wave.open(path, "wb") as w:
                w.setnchannels(channels)
                w.setsampwidth(bits // 8)
                w.setframerate(8000 * channels)
                w.writeframes(noise(FRAMES * channels * bits // 8))

    made = {
        "float32_2ch": riff([chunk(b"fmt ", fmt(3, 2, 48000, 8, 32)),
                             chunk(b"data", noise(FRAMES * 8))]),
        "float64_1ch": riff([chunk(b"fmt ", fmt(3, 1, 48000, 8, 64, b"\0\0")),
                             chunk(b"fact", struct.pack("<I", FRAMES)),
                             chunk(b"data", noise(FRAMES * 8))]),
        "extensible_pcm24_4ch": riff([chunk(b"fmt ", extensible(4, 96000, 12, 24, 1)),
                                      chunk(b"data", noise(FRAMES * 12))]),
        "extensible_float_short": riff([chunk(b"fmt ", fmt(0xFFFE, 1, 8000, 4, 32, b"\0\0")),
                                        chunk(b"data", noise(16))]),
        "padded_pcm16_align4": riff([chunk(b"fmt ", fmt(1, 1, 8000, 4, 16)),
                                     chunk(b"data", noise(FRAMES * 4))]),
        "pcm12": riff([chunk(b"fmt ", fmt(1, 1, 8000, 2, 12)), chunk(b"data", noise(20))]),
        "odd_chunk_then_data": riff([chunk(b"odd ", b"abc"), chunk(b"fmt ", fmt(1, 1, 8000, 1, 8)),
                                     chunk(b"data", noise(FRAMES)), chunk(b"LIST", b"INFOx")]),
        "data_first_two_fmt": riff([chunk(b"data", noise(40)), chunk(b"fmt ", fmt(3, 1, 8000, 4, 32)),
                                    chunk(b"fmt ", fmt(1, 2, 8000, 4, 16))]),
        "truncated_data": riff([chunk(b"fmt ", fmt(1, 1, 8000, 2, 16)),
                                chunk(b"data", noise(10), declared=4000)]),
        "riff_size_short": riff([chunk(b"fmt ", fmt(1, 1, 8000, 2, 16)), chunk(b"data", noise(10))],
                                riff_size=30),
        "prefixed": riff([chunk(b"fmt ", fmt(1, 1, 8000, 2, 16)), chunk(b"data", noise(10))],
                         prefix=noise(300)),
        # The header straddles the first 64 KiB search block.
        "prefix_across_block": riff([chunk(b"fmt ", fmt(1, 1, 8000, 2, 16)),
                                     chunk(b"data", noise(10))], prefix=bytes(65536 - 6)),
    }
    for name, content in made.items():
        with open(os.path.join(out_dir, name + ".wav"), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    os.makedirs(sys.argv[1], exist_ok=True)
    seeds(sys.argv[1])
