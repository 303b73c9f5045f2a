#!/usr/bin/python3
"""Writes synthetic bat and bird recordings as WAV files, with a JSON manifest of every call.

Every sample is a pure function of its frame index (calls are closed-form, noise comes from a
counter-based hash), so a file of any length streams in fixed blocks and gives exactly the bytes
of a whole-file render. It writes only the "fmt ", "fact" (float) and "data" chunks: no recorder
metadata, and no time-expansion hint beyond the declared sample rate.
"""

import argparse
import dataclasses
import functools
import json
import math
import os
import struct
import sys

import numpy as np

KINDS = ("pipistrelle", "horseshoe", "bird", "noise", "mixed")
BITS = ("16", "24", "32f")
NOISE_TYPES = ("pink", "white", "none")

# The highest fundamental each species can produce, kept below 0.95 of the Nyquist frequency so
# that no call folds back into the band.
MAX_FUNDAMENTAL_HZ = {"pipistrelle": 84000.0, "horseshoe": 83000.0, "bird": 7500.0}
SPECIES_OF_KIND = {
    "pipistrelle": ("pipistrelle",),
    "horseshoe": ("horseshoe",),
    "bird": ("bird",),
    "noise": (),
    "mixed": ("pipistrelle", "horseshoe"),
}
SPECIES_STREAM = {"pipistrelle": 1, "horseshoe": 2, "bird": 3}
NOISE_STREAM = 100

# RIFF sizes are 32-bit: the whole file after the first 8 bytes must fit in 0xFFFFFFFF.
MAX_RIFF_SIZE = 0xFFFFFFFF
# Small enough that each temporary array stays under glibc's mmap threshold: larger blocks
# spend most of their time mapping and faulting in fresh pages.
DEFAULT_BLOCK_FRAMES = 8192
PINK_ROWS = 16


class UsageError(Exception):
    """A request that cannot produce a valid recording; the message is shown to the user."""


@dataclasses.dataclass(frozen=True)
class RecordingSpec:
    kind: str = "pipistrelle"
    rate: int = 384000
    duration_s: float = 10.0
    channels: int = 1
    expansion: int = 1
    bits: str = "16"
    seed: int = 1
    noise: str = "pink"
    noise_dbfs: float | None = None
    delay_ms: float = 0.25
    attenuation_db: float = 6.0

    @property
    def frames(self) -> int:
        return int(round(self.duration_s * self.rate))

    @property
    def declared_rate(self) -> int:
        return self.rate // self.expansion

    @property
    def noise_level_dbfs(self) -> float:
        if self.noise_dbfs is not None:
            return self.noise_dbfs
        return -20.0 if self.kind == "noise" else -50.0

    @property
    def delay_frames(self) -> int:
        return int(round(self.delay_ms * 1e-3 * self.rate)) if self.channels == 2 else 0

    @property
    def channel2_gain(self) -> float:
        return 10.0 ** (-self.attenuation_db / 20.0)

    @property
    def bytes_per_sample(self) -> int:
        return {"16": 2, "24": 3, "32f": 4}[self.bits]


def validate(spec: RecordingSpec) -> None:
    if spec.kind not in KINDS:
        raise UsageError(f"unknown kind '{spec.kind}'")
    if spec.bits not in BITS:
        raise UsageError(f"unknown bit depth '{spec.bits}'")
    if spec.noise not in NOISE_TYPES:
        raise UsageError(f"unknown noise type '{spec.noise}'")
    if spec.channels not in (1, 2):
        raise UsageError("--channels must be 1 or 2")
    if spec.rate <= 0:
        raise UsageError("--rate must be positive")
    if spec.expansion < 1:
        raise UsageError("--expansion must be at least 1")
    if spec.rate % spec.expansion != 0:
        raise UsageError(
            f"--rate {spec.rate} is not a multiple of --expansion {spec.expansion}, "
            "so the declared rate would not be a whole number of hertz"
        )
    if not math.isfinite(spec.duration_s) or spec.frames <= 0:
        raise UsageError("--duration must give at least one frame")
    if spec.delay_ms < 0 or spec.attenuation_db < 0:
        raise UsageError("--delay-ms and --attenuation-db must not be negative")
    for species in SPECIES_OF_KIND[spec.kind]:
        needed = int(math.ceil(2.0 * MAX_FUNDAMENTAL_HZ[species] / 0.95))
        if spec.rate < needed:
            raise UsageError(
                f"kind '{spec.kind}' needs --rate of at least {needed} Hz "
                f"({species} calls reach {MAX_FUNDAMENTAL_HZ[species]:.0f} Hz)"
            )
    if riff_size(spec) > MAX_RIFF_SIZE:
        raise UsageError(
            f"{spec.frames} frames of {spec.channels} x {spec.bits}-bit samples do not fit in "
            "a RIFF file (4 GiB limit)"
        )


# ---------------------------------------------------------------------------------------------
# Calls


@dataclasses.dataclass(frozen=True)
class Call:
    """One call: a piecewise-linear frequency track, an amplitude envelope and harmonics."""

    species: str
    start_frame: int
    frame_count: int
    node_s: np.ndarray  # times of the frequency nodes, from 0 to the call's duration
    node_hz: np.ndarray
    amplitude: float
    harmonics: tuple  # (number, amplitude relative to the fundamental)
    rise_s: float  # raised-cosine fade-in; rise + fall = duration gives a Hann envelope
    fall_s: float
    extra: dict

    @property
    def end_frame(self) -> int:
        return self.start_frame + self.frame_count


def _make_call(species, start_frame, rate, shape_s, shape_hz, amplitude, harmonics, rise, fall,
               extra):
    """Builds a call whose shape (times relative to a nominal duration) fits whole frames."""
    frame_count = max(2, int(round(shape_s[-1] * rate)))
    scale = (frame_count / rate) / shape_s[-1]
    nyquist = rate / 2.0
    kept = tuple((n, rel) for n, rel in harmonics if n * max(shape_hz) < 0.95 * nyquist)
    return Call(
        species=species,
        start_frame=start_frame,
        frame_count=frame_count,
        node_s=np.asarray(shape_s, dtype=np.float64) * scale,
        node_hz=np.asarray(shape_hz, dtype=np.float64),
        amplitude=amplitude,
        harmonics=kept,
        rise_s=rise * scale,
        fall_s=fall * scale,
        extra={k: (v * scale if k.endswith("_s") else v) for k, v in extra.items()},
    )


def _pipistrelle_calls(rng, rate, frames):
    # Steep FM sweep bending into a quasi-constant tail: f = end + (start - end) * (1 - x)^3.
    # The level peaks early, at 30 % of the call, and dies away through the tail.
    calls = []
    t = rng.uniform(0.005, 0.04)
    x = np.linspace(0.0, 1.0, 33)
    while True:
        duration = rng.uniform(0.003, 0.006)
        start_hz = rng.uniform(76000.0, 84000.0)
        end_hz = rng.uniform(44000.0, 47000.0)
        amplitude = rng.uniform(0.25, 0.5)
        start_frame = int(round(t * rate))
        call = _make_call(
            "pipistrelle", start_frame, rate, x * duration,
            end_hz + (start_hz - end_hz) * (1.0 - x) ** 3,
            amplitude, ((2, 0.12),), 0.3 * duration, 0.7 * duration, {},
        )
        if call.end_frame > frames:
            return calls
        calls.append(call)
        t += rng.uniform(0.080, 0.100)


def _horseshoe_calls(rng, rate, frames):
    # Short upward FM, a long constant-frequency part, then a downward terminal FM sweep.
    calls = []
    cf_bat = rng.uniform(81500.0, 82500.0)
    t = rng.uniform(0.01, 0.05)
    while True:
        cf = cf_bat + rng.uniform(-50.0, 50.0)
        up_s = rng.uniform(0.001, 0.002)
        cf_s = rng.uniform(0.040, 0.050)
        down_s = rng.uniform(0.002, 0.003)
        start_hz = cf - rng.uniform(5000.0, 8000.0)
        end_hz = cf - rng.uniform(14000.0, 18000.0)
        total = up_s + cf_s + down_s
        call = _make_call(
            "horseshoe", int(round(t * rate)), rate,
            [0.0, up_s, up_s + cf_s, total], [start_hz, cf, cf, end_hz],
            rng.uniform(0.2, 0.3), (), 0.8 * up_s, 0.6 * down_s,
            {"cf_hz": cf, "cf_start_s": up_s, "cf_end_s": up_s + cf_s},
        )
        if call.end_frame > frames:
            return calls
        calls.append(call)
        t += total + rng.uniform(0.040, 0.070)


def _bird_calls(rng, rate, frames):
    # Phrases of four to eight descending chirps, like a simple songbird trill.
    calls = []
    t = rng.uniform(0.05, 0.2)
    x = np.linspace(0.0, 1.0, 17)
    while True:
        for _ in range(int(rng.integers(4, 9))):
            duration = rng.uniform(0.040, 0.090)
            start_hz = rng.uniform(6000.0, 7500.0)
            end_hz = rng.uniform(4000.0, 4600.0)
            call = _make_call(
                "bird", int(round(t * rate)), rate, x * duration,
                end_hz + (start_hz - end_hz) * (1.0 - x) ** 1.5,
                rng.uniform(0.3, 0.6), ((2, 0.2),), duration / 2, duration / 2, {},
            )
            if call.end_frame > frames:
                return calls
            calls.append(call)
            t += duration + rng.uniform(0.030, 0.060)
        t += rng.uniform(0.5, 1.0)


SCHEDULERS = {"pipistrelle": _pipistrelle_calls, "horseshoe": _horseshoe_calls, "bird": _bird_calls}


def build_calls(spec: RecordingSpec) -> list:
    calls = []
    for species in SPECIES_OF_KIND[spec.kind]:
        rng = np.random.default_rng([spec.seed, SPECIES_STREAM[species]])
        calls.extend(SCHEDULERS[species](rng, spec.rate, spec.frames))
    calls.sort(key=lambda c: (c.start_frame, c.species))
    return calls


def _add_call(call: Call, out: np.ndarray, first_frame: int, rate: int) -> None:
    lo = max(call.start_frame, first_frame)
    hi = min(call.end_frame, first_frame + out.shape[0])
    if lo >= hi:
        return
    t = (np.arange(lo, hi, dtype=np.int64) - call.start_frame) / rate
    node_s, node_hz = call.node_s, call.node_hz
    seg = np.clip(np.searchsorted(node_s, t, side="right") - 1, 0, len(node_s) - 2)
    seg_len = np.diff(node_s)
    slope = np.divide(np.diff(node_hz), seg_len, out=np.zeros_like(seg_len), where=seg_len > 0)
    # Cycles completed at each node, so the phase stays continuous across segments.
    node_cycles = np.concatenate(([0.0], np.cumsum((node_hz[:-1] + node_hz[1:]) / 2 * seg_len)))
    dt = t - node_s[seg]
    cycles = node_cycles[seg] + node_hz[seg] * dt + 0.5 * slope[seg] * dt * dt

    duration = call.frame_count / rate
    envelope = np.ones_like(t)
    rising = t < call.rise_s
    envelope[rising] = 0.5 - 0.5 * np.cos(np.pi * t[rising] / call.rise_s)
    falling = t > duration - call.fall_s
    envelope[falling] = 0.5 - 0.5 * np.cos(np.pi * (duration - t[falling]) / call.fall_s)

    wave = np.sin(2 * np.pi * (cycles - np.floor(cycles)))
    for number, relative in call.harmonics:
        harmonic_cycles = number * cycles
        wave += relative * np.sin(2 * np.pi * (harmonic_cycles - np.floor(harmonic_cycles)))
    out[lo - first_frame : hi - first_frame] += call.amplitude * envelope * wave


# ---------------------------------------------------------------------------------------------
# Noise: a splitmix64 hash of (stream, index) stands in for a random generator, so any frame's
# noise is known without generating the frames before it.

_GOLDEN = np.uint64(0x9E3779B97F4A7C15)


def _mix64(z: np.ndarray) -> np.ndarray:
    z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
    z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
    return z ^ (z >> np.uint64(31))


@functools.lru_cache(maxsize=64)
def _stream_key(seed: int, stream: int) -> np.uint64:
    mixed = _mix64(np.array([(seed * 0x2545F4914F6CDD1D + stream) & 0xFFFFFFFFFFFFFFFF], np.uint64))
    return mixed[0]


def _hash(key: np.uint64, index: np.ndarray) -> np.ndarray:
    # Negative indices (the delayed channel's lead-in) wrap to distinct unsigned values.
    return _mix64(key + index.astype(np.uint64) * _GOLDEN)


def _uniform(key: np.uint64, index: np.ndarray) -> np.ndarray:
    return (_hash(key, index) >> np.uint64(11)).astype(np.float64) * (1.0 / 9007199254740992.0)


def _noise(spec: RecordingSpec, first_frame: int, count: int) -> np.ndarray:
    level = 10.0 ** (spec.noise_level_dbfs / 20.0)
    n = np.arange(first_frame, first_frame + count, dtype=np.int64)
    if spec.noise == "white":
        h = _hash(_stream_key(spec.seed, NOISE_STREAM), n)
        u1 = ((h >> np.uint64(32)).astype(np.float64) + 1.0) * (1.0 / 4294967296.0)
        u2 = (h & np.uint64(0xFFFFFFFF)).astype(np.float64) * (1.0 / 4294967296.0)
        return level * np.sqrt(-2.0 * np.log(u1)) * np.cos(2 * np.pi * u2)
    # Voss-McCartney pink noise: row k holds a uniform value for 2^(k+1) frames and the rows are
    # staggered so that only one changes at each frame, plus one row that changes every frame.
    total = 2.0 * _uniform(_stream_key(spec.seed, NOISE_STREAM), n) - 1.0
    for k in range(PINK_ROWS):
        held = (n + (1 << k)) >> (k + 1)
        first = int(held[0])
        values = 2.0 * _uniform(_stream_key(spec.seed, NOISE_STREAM + 1 + k),
                                np.arange(first, int(held[-1]) + 1, dtype=np.int64)) - 1.0
        total += values[held - first]
    return level * total / math.sqrt((PINK_ROWS + 1) / 3.0)


# ---------------------------------------------------------------------------------------------
# Rendering and WAV encoding


def _render_mono(spec: RecordingSpec, calls: list, starts: np.ndarray, ends: np.ndarray,
                 first_frame: int, count: int) -> np.ndarray:
    out = np.zeros(count, dtype=np.float64)
    for i in np.nonzero((starts < first_frame + count) & (ends > first_frame))[0]:
        _add_call(calls[i], out, first_frame, spec.rate)
    if spec.noise != "none":
        out += _noise(spec, first_frame, count)
    return out


class Renderer:
    """Renders any range of frames as floats in [-1, 1], shaped (frames, channels)."""

    def __init__(self, spec: RecordingSpec, calls: list):
        self.spec = spec
        self.calls = calls
        self.starts = np.array([c.start_frame for c in calls], dtype=np.int64)
        self.ends = np.array([c.end_frame for c in calls], dtype=np.int64)

    def render(self, first_frame: int, count: int) -> np.ndarray:
        spec = self.spec
        delay = spec.delay_frames
        # The second channel hears the same scene later and quieter: render once, read twice.
        mono = _render_mono(spec, self.calls, self.starts, self.ends, first_frame - delay,
                            count + delay)
        if spec.channels == 1:
            frames = mono[:, None]
        else:
            frames = np.stack((mono[delay:], spec.channel2_gain * mono[:count]), axis=1)
        return np.clip(frames, -1.0, 1.0)


def encode_samples(frames: np.ndarray, bits: str) -> bytes:
    flat = frames.reshape(-1)
    if bits == "32f":
        return flat.astype("<f4").tobytes()
    if bits == "16":
        return np.round(flat * 32767.0).astype("<i2").tobytes()
    ints = np.round(flat * 8388607.0).astype("<i4")
    return ints.view(np.uint8).reshape(-1, 4)[:, :3].tobytes()


def _data_size(spec: RecordingSpec) -> int:
    return spec.frames * spec.channels * spec.bytes_per_sample


def riff_size(spec: RecordingSpec) -> int:
    data = _data_size(spec)
    fmt_chunk = 8 + (18 if spec.bits == "32f" else 16)
    fact_chunk = 12 if spec.bits == "32f" else 0
    return 4 + fmt_chunk + fact_chunk + 8 + data + (data & 1)


def wav_header(spec: RecordingSpec) -> bytes:
    block_align = spec.channels * spec.bytes_per_sample
    bits_per_sample = spec.bytes_per_sample * 8
    rate = spec.declared_rate
    if spec.bits == "32f":
        # Non-PCM formats carry a cbSize field and a "fact" chunk with the frame count.
        fmt = struct.pack("<HHIIHHH", 3, spec.channels, rate, rate * block_align, block_align,
                          bits_per_sample, 0)
        extra = b"fact" + struct.pack("<II", 4, spec.frames)
    else:
        fmt = struct.pack("<HHIIHH", 1, spec.channels, rate, rate * block_align, block_align,
                          bits_per_sample)
        extra = b""
    return (b"RIFF" + struct.pack("<I", riff_size(spec)) + b"WAVE"
            + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra
            + b"data" + struct.pack("<I", _data_size(spec)))


def recording_bytes(spec: RecordingSpec) -> bytes:
    """The whole file rendered in one piece; for short recordings."""
    validate(spec)
    renderer = Renderer(spec, build_calls(spec))
    data = encode_samples(renderer.render(0, spec.frames), spec.bits)
    return wav_header(spec) + data + b"\0" * (len(data) & 1)


def write_recording(spec: RecordingSpec, stream, block_frames: int = DEFAULT_BLOCK_FRAMES) -> None:
    """Writes the file block by block, holding at most one block of samples in memory."""
    validate(spec)
    if block_frames < 1:
        raise UsageError("--block-frames must be at least 1")
    renderer = Renderer(spec, build_calls(spec))
    stream.write(wav_header(spec))
    for first in range(0, spec.frames, block_frames):
        count = min(block_frames, spec.frames - first)
        stream.write(encode_samples(renderer.render(first, count), spec.bits))
    if _data_size(spec) & 1:
        stream.write(b"\0")


def manifest(spec: RecordingSpec) -> dict:
    """Describes the file and every call. Unprefixed times and frequencies are real (as
    recorded); the file_ ones are on the file's declared scale (times x expansion, frequencies
    / expansion)."""
    validate(spec)
    e = spec.expansion
    calls = []
    for call in build_calls(spec):
        start_s = call.start_frame / spec.rate
        end_s = call.end_frame / spec.rate
        entry = {
            "species": call.species,
            "start_frame": call.start_frame,
            "end_frame": call.end_frame,
            "start_s": start_s,
            "end_s": end_s,
            "start_hz": float(call.node_hz[0]),
            "end_hz": float(call.node_hz[-1]),
            "min_hz": float(call.node_hz.min()),
            "max_hz": float(call.node_hz.max()),
            "file_start_s": start_s * e,
            "file_end_s": end_s * e,
            "file_start_hz": float(call.node_hz[0]) / e,
            "file_end_hz": float(call.node_hz[-1]) / e,
            "peak_amplitude": call.amplitude,
            "harmonics": [{"number": n, "relative_amplitude": rel} for n, rel in call.harmonics],
        }
        if "cf_hz" in call.extra:
            entry["cf_hz"] = call.extra["cf_hz"]
            entry["cf_start_s"] = start_s + call.extra["cf_start_s"]
            entry["cf_end_s"] = start_s + call.extra["cf_end_s"]
        calls.append(entry)
    return {
        "kind": spec.kind,
        "real_rate_hz": spec.rate,
        "declared_rate_hz": spec.declared_rate,
        "expansion": e,
        "channels": spec.channels,
        "bits": spec.bits,
        "frames": spec.frames,
        "duration_s": spec.frames / spec.rate,
        "seed": spec.seed,
        "noise": {"type": spec.noise, "level_dbfs": spec.noise_level_dbfs},
        "stereo": ({"delay_frames": spec.delay_frames, "gain": spec.channel2_gain}
                   if spec.channels == 2 else None),
        "calls": calls,
    }


def _parse_args(argv):
    parser = argparse.ArgumentParser(
        description="Write a synthetic bat or bird recording as a WAV file.")
    parser.add_argument("--kind", choices=KINDS, default="pipistrelle")
    parser.add_argument("--rate", type=int, default=384000,
                        help="real sampling rate in Hz (default 384000)")
    parser.add_argument("--duration", type=float, default=10.0,
                        help="real duration in seconds (default 10)")
    parser.add_argument("--channels", type=int, choices=(1, 2), default=1)
    parser.add_argument("--expansion", type=int, default=1,
                        help="time-expansion factor: the file declares rate / expansion")
    parser.add_argument("--bits", choices=BITS, default="16")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--noise", choices=NOISE_TYPES, default="pink")
    parser.add_argument("--noise-dbfs", type=float, default=None,
                        help="noise RMS level (default -50, or -20 for --kind noise)")
    parser.add_argument("--delay-ms", type=float, default=0.25,
                        help="second channel delay, rounded to whole frames (default 0.25)")
    parser.add_argument("--attenuation-db", type=float, default=6.0,
                        help="second channel attenuation (default 6)")
    parser.add_argument("--block-frames", type=int, default=DEFAULT_BLOCK_FRAMES,
                        help="frames rendered per block when streaming")
    parser.add_argument("--out", help="WAV file to write")
    parser.add_argument("--manifest", action="store_true",
                        help="print a JSON description of the file and every call")
    args = parser.parse_args(argv)
    if args.out is None and not args.manifest:
        parser.error("nothing to do: give --out, --manifest or both")
    if args.seed < 0:
        parser.error("--seed must not be negative")
    return parser, args


def main(argv=None) -> int:
    parser, args = _parse_args(argv)
    spec = RecordingSpec(
        kind=args.kind, rate=args.rate, duration_s=args.duration, channels=args.channels,
        expansion=args.expansion, bits=args.bits, seed=args.seed, noise=args.noise,
        noise_dbfs=args.noise_dbfs, delay_ms=args.delay_ms, attenuation_db=args.attenuation_db,
    )
    try:
        validate(spec)
        if args.block_frames < 1:
            raise UsageError("--block-frames must be at least 1")
    except UsageError as error:
        parser.error(str(error))
    if args.out is not None:
        try:
            with open(args.out, "wb") as stream:
                if spec.frames <= args.block_frames:
                    stream.write(recording_bytes(spec))
                else:
                    write_recording(spec, stream, args.block_frames)
        except OSError as error:
            try:
                os.remove(args.out)
            except OSError:
                pass
            print(f"make_recording.py: cannot write {args.out}: {error.strerror}", file=sys.stderr)
            return 1
    if args.manifest:
        json.dump(manifest(spec), sys.stdout, indent=1)
        sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
