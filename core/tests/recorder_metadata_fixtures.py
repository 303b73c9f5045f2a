"""Recorder metadata fixtures for recorder_metadata_test: WAV files carrying GUANO and LIST/INFO
chunks as detectors and their software write them, each with the fields read back here.

Usage: /usr/bin/python3 recorder_metadata_fixtures.py OUT_DIR

Writes NAME.wav for every fixture and manifest.json listing, per file, the GUANO fields and the
INFO texts that a reader should answer. The expected fields come from the bytes of the chunks
as written (or as left in a cut file): the GUANO text split by lines, each invalid UTF-8 byte
replaced by U+FFFD and white space (Unicode's White_Space property) trimmed. Standard library
only.
"""

import codecs
import json
import os
import random
import struct
import sys

RNG = random.Random(20240917)
WHITE_SPACE = (
    "\t\n\v\f\r \x85\xa0\u1680"
    + "".join(chr(c) for c in range(0x2000, 0x200B))
    + "\u2028\u2029\u202f\u205f\u3000"
)
MAX_METADATA_CHUNK = 1024 * 1024

codecs.register_error("per_byte", lambda exc: ("\ufffd", exc.start + 1))


def text(raw):
    return raw.decode("utf-8", "per_byte").strip(WHITE_SPACE)


def chunk(cid, body, declared=None):
    size = len(body) if declared is None else declared
    return cid + struct.pack("<I", size) + body + (b"\0" if len(body) % 2 else b"")


def wav(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(rate):
    return chunk(b"fmt ", struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16))


def data(frames):
    return chunk(b"data", bytes(RNG.randrange(256) for _ in range(2 * frames)))


def info_list(texts):
    body = b"INFO" + b"".join(chunk(cid, value) for cid, value in texts)
    return chunk(b"LIST", body)


def guano_lines(pairs, newline):
    return newline.encode().join(f"{key}: {value}".encode() for key, value in pairs)


def expected_guano(body, cut):
    body = body.rstrip(b"\0")
    if cut:
        body = body[: body.rfind(b"\n")] if b"\n" in body else b""
    fields = []
    for line in body.split(b"\n"):
        if line.endswith(b"\r"):
            line = line[:-1]
        key, colon, value = line.partition(b":")
        if colon and text(key):
            fields.append({"key": text(key), "value": text(value)})
    return fields


def expected_info(texts):
    return [{"id": cid.decode(), "text": text(value.split(b"\0")[0])} for cid, value in texts]


# Fields as a full-spectrum detector writes them: version line first, then common keys,
# then the maker's namespaced ones.
RECORDER = [
    ("GUANO|Version", "1.0"),
    ("Make", "Acme Acoustics"),
    ("Model", "Night Listener 4"),
    ("Firmware Version", "2.1.7"),
    ("Serial", "NL4-00917"),
    ("Timestamp", "2024-06-11T22:41:05+02:00"),
    ("Loc Position", "48.8566 2.3522"),
    ("Loc Elevation", "35"),
    ("Temperature Ext", "17.5"),
    ("Samplerate", "384000"),
    ("TE", "1"),
    ("Species Auto ID", "Pippip"),
    ("Species Manual ID", "Pipnat"),
    ("Acme|Trigger Level", "12 dB"),
    ("Acme|Gain", "high: 3"),
]
# As time-expansion software writes them: CRLF line ends, a factor of 10, a UTF-8 note.
TIME_EXPANDED = [
    ("GUANO|Version", "1.0"),
    ("Make", "Fieldcraft"),
    ("TE", "10"),
    ("Note", "Lisière du bois, près de l'étang"),
    ("Fieldcraft|Channel", "left"),
]


def fixtures():
    """(name, file bytes, expected GUANO fields, expected INFO texts)"""
    recorder_lf = guano_lines(RECORDER, "\n") + b"\n"
    if len(recorder_lf) % 2 == 0:
        recorder_lf += b" "  # an odd body, so the chunk needs its pad byte
    yield ("guano_lf_before_data",
           wav([fmt(384000), chunk(b"guan", recorder_lf), data(300)]),
           expected_guano(recorder_lf, False), [])

    crlf = guano_lines(TIME_EXPANDED, "\r\n")
    yield ("guano_crlf_after_data",
           wav([fmt(38400), data(301), chunk(b"guan", crlf)]),
           expected_guano(crlf, False), [])

    # Some writers count their NUL padding inside the chunk.
    padded = guano_lines(TIME_EXPANDED, "\n") + b"\n\0\0\0"
    yield ("guano_nul_padding_inside",
           wav([fmt(250000), data(64), chunk(b"guan", padded)]),
           expected_guano(padded, False), [])

    # Blank lines, a line without a colon, an empty key and values holding colons.
    untidy = (b"GUANO|Version: 1.0\n\nno colon here\n: orphan value\n"
              b"Timestamp:2024-06-11T22:41:05\n  Make  :  Acme  \nEmpty:\n")
    yield ("guano_untidy_lines",
           wav([fmt(192000), chunk(b"guan", untidy), data(10)]),
           expected_guano(untidy, False), [])

    # The recording stopped while the chunk was written: the declared size runs past the end,
    # and the last line, cut in the middle of its value, is not trusted.
    whole = guano_lines(RECORDER, "\n")
    kept = whole[: whole.index(b"Species Auto ID") + len("Species Auto ID: Pi")]
    full = wav([fmt(384000), data(100), chunk(b"guan", whole)])
    body_start = full.index(b"guan" + struct.pack("<I", len(whole))) + 8
    cut_file = full[: body_start + len(kept)]
    yield ("guano_truncated", cut_file, expected_guano(kept, True), [])

    garbage = bytearray(RNG.randrange(256) for _ in range(3000))
    for at, line in ((0, b"GUANO|Version: 1.0\n"), (1500, b"\nTE: 10\n"),
                     (2200, b"\nMake: \xff\xfeAcme\xc3\n")):
        garbage[at:at + len(line)] = line
    garbage = bytes(garbage)
    yield ("guano_binary_garbage",
           wav([fmt(48000), chunk(b"guan", garbage), data(50)]),
           expected_guano(garbage, False), [])

    texts = [(b"INAM", b"Transect 4, point 12\0"), (b"ICMT", b"Recorded \xe9t\xe9\0\0"),
             (b"ISFT", b"Fieldcraft Recorder 3.2\0"), (b"ICRD", b"2024-06-11")]
    list_guano = guano_lines(TIME_EXPANDED[:3], "\n")
    yield ("list_info_and_guano",
           wav([fmt(44100), info_list(texts), chunk(b"LIST", b"adtl" + chunk(b"labl", b"\1\0\0\0x")),
                data(20), chunk(b"guan", list_guano)]),
           expected_guano(list_guano, False), expected_info(texts))

    # Above the size limit a chunk is skipped unread; the chunks after it still count.
    huge = b"GUANO|Version: 1.0\nTE: 10\n" + b"#" * MAX_METADATA_CHUNK
    later = [(b"INAM", b"after the large chunk\0")]
    yield ("guano_over_limit",
           wav([fmt(96000), chunk(b"JUNK", b"\0" * 28), chunk(b"guan", huge), data(10),
                info_list(later)]),
           [], expected_info(later))

    yield ("no_metadata", wav([fmt(96000), chunk(b"JUNK", b"\0" * 28), data(10)]), [], [])


def main():
    out_dir = sys.argv[1]
    manifest = []
    for name, content, guano, info in fixtures():
        with open(os.path.join(out_dir, name + ".wav"), "wb") as f:
            f.write(content)
        manifest.append({"name": name, "guano": guano, "info": info})
    with open(os.path.join(out_dir, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1, ensure_ascii=False)


if __name__ == "__main__":
    main()
