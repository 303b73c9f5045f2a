"""Checks the synthetic recordings against their manifests with an independent FFT analysis.

Files are read back with Python's wave module (PCM) or a minimal chunk walk (float), never with
the generator's own encoder, so a fault in either the audio or the manifest shows up here.
"""

import io
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "make_recording.py")
sys.path.insert(0, HERE)
import make_recording  # noqa: E402


def run_cli(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


def make(directory, name, *args):
    """Writes a recording through the command line; returns (path, manifest)."""
    path = os.path.join(directory, name)
    result = run_cli(*args, "--out", path, "--manifest")
    if result.returncode != 0:
        raise AssertionError(result.stderr)
    return path, json.loads(result.stdout)


def read_pcm(path):
    """Samples as floats (frames, channels) and the wave parameters."""
    with wave.open(path, "rb") as w:
        params = w.getparams()
        raw = w.readframes(params.nframes)
    if params.sampwidth == 2:
        ints = np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32767.0
    elif params.sampwidth == 3:
        b = np.frombuffer(raw, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        ints = b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)
        ints = np.where(ints >= 1 << 23, ints - (1 << 24), ints).astype(np.float64) / 8388607.0
    else:
        raise AssertionError(f"unexpected sample width {params.sampwidth}")
    return ints.reshape(-1, params.nchannels), params


def read_chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
    assert struct.unpack_from("<I", data, 4)[0] == len(data) - 8
    chunks, pos = {}, 12
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        chunks[cid] = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    return chunks


def ridge(signal, rate, first, last, window=256, hop=64):
    """(centre time, peak frequency, level) of Hann-windowed frames inside [first, last)."""
    taper = np.hanning(window)
    padded = 4 * window
    rows = []
    for start in range(max(0, first), min(len(signal), last) - window + 1, hop):
        spectrum = np.abs(np.fft.rfft(signal[start:start + window] * taper, padded))
        peak = int(np.argmax(spectrum))
        rows.append(((start + window / 2) / rate, peak * rate / padded, spectrum[peak]))
    return np.array(rows)


def band_energy(signal, rate, first, last, lo_hz, hi_hz):
    """Sum of squared samples in [first, last) that falls within the band (Parseval)."""
    chunk = signal[max(0, first):last]
    spectrum = 2 * np.abs(np.fft.rfft(chunk)) ** 2 / len(chunk)
    freqs = np.fft.rfftfreq(len(chunk), 1.0 / rate)
    return spectrum[(freqs >= lo_hz) & (freqs <= hi_hz)].sum()


class CallsMatchManifest(unittest.TestCase):
    """Each call's energy sits at the times and frequencies its manifest entry states."""

    CASES = [
        # (kind, rate, window frames): the window must be short against the sweep.
        ("pipistrelle", 384000, 128),
        ("horseshoe", 384000, 256),
        ("bird", 44100, 256),
    ]

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def test_each_call_is_where_the_manifest_says(self):
        for kind, rate, window in self.CASES:
            with self.subTest(kind=kind):
                path, info = make(self.tmp.name, f"{kind}.wav", "--kind", kind, "--rate",
                                  str(rate), "--duration", "1.5", "--seed", "11")
                samples, params = read_pcm(path)
                x = samples[:, 0]
                self.assertEqual(params.framerate, rate)
                self.assertGreater(len(info["calls"]), 4)
                calls = info["calls"]
                for i, call in enumerate(calls):
                    # The quiet margin around a call reaches at most to its neighbours.
                    gap_before = call["start_frame"] - (calls[i - 1]["end_frame"] if i else 0)
                    gap_after = (calls[i + 1]["start_frame"] if i + 1 < len(calls)
                                 else len(x)) - call["end_frame"]
                    margin = min(call["end_frame"] - call["start_frame"], gap_before, gap_after)
                    self.check_call(x, rate, window, call, margin)

    def check_call(self, x, rate, window, call, margin):
        first, last = call["start_frame"], call["end_frame"]
        self.assertEqual(first, round(call["start_s"] * rate))
        span = call["max_hz"] - call["min_hz"]
        tol = max(0.3 * span, 2.0 * rate / window)
        rows = ridge(x, rate, first - window, last + window, window, window // 4)
        strong = rows[rows[:, 2] > rows[:, 2].max() * 0.1]
        # Strong frames lie inside the call and follow its track from start to end.
        self.assertGreaterEqual(strong[0, 0], call["start_s"])
        self.assertLessEqual(strong[-1, 0], call["end_s"])
        self.assertTrue(np.all(strong[:, 1] >= call["min_hz"] - tol), call)
        self.assertTrue(np.all(strong[:, 1] <= call["max_hz"] + tol), call)
        self.assertLess(abs(strong[0, 1] - call["start_hz"]), tol, call)
        self.assertLess(abs(strong[-1, 1] - call["end_hz"]), tol, call)
        if "cf_hz" in call:
            cf_first = round(call["cf_start_s"] * rate) + window
            cf_last = round(call["cf_end_s"] * rate) - window
            cf = ridge(x, rate, cf_first, cf_last, 4096, 2048)
            self.assertTrue(np.all(np.abs(cf[:, 1] - call["cf_hz"]) < 150.0), call)
        # Nearly all of the call band's energy around the call falls inside its interval.
        lo, hi = call["min_hz"] - tol, call["max_hz"] + tol
        inside = band_energy(x, rate, first, last, lo, hi)
        around = band_energy(x, rate, first - margin, last + margin, lo, hi)
        self.assertGreater(inside / around, 0.95, call)
        # Within the interval, the energy sits in the stated band and its harmonics, with the
        # stated relative amplitudes; the edge only allows for the envelope's spectral spread.
        edge = 0.02 * call["min_hz"]
        total = band_energy(x, rate, first, last, 0.0, rate / 2)
        fundamental = band_energy(x, rate, first, last, call["min_hz"] - edge,
                                  call["max_hz"] + edge)
        explained = fundamental
        for harmonic in call["harmonics"]:
            n = harmonic["number"]
            energy = band_energy(x, rate, first, last, n * call["min_hz"] - edge,
                                 n * call["max_hz"] + edge)
            explained += energy
            expected = harmonic["relative_amplitude"] ** 2
            self.assertGreater(energy / fundamental, expected / 1.5, call)
            self.assertLess(energy / fundamental, expected * 1.5, call)
        self.assertGreater(explained / total, 0.99, call)

    def test_mixed_is_the_sum_of_its_species(self):
        args = ["--rate", "384000", "--duration", "0.8", "--seed", "5", "--noise", "none",
                "--bits", "32f"]
        parts = {}
        for kind in ("mixed", "pipistrelle", "horseshoe"):
            path, info = make(self.tmp.name, f"{kind}.wav", "--kind", kind, *args)
            data = read_chunks(path)[b"data"]
            parts[kind] = (np.frombuffer(data, dtype="<f4").astype(np.float64), info["calls"])
        mixed, mixed_calls = parts["mixed"]
        pip, pip_calls = parts["pipistrelle"]
        horse, horse_calls = parts["horseshoe"]
        self.assertEqual({c["species"] for c in mixed_calls}, {"pipistrelle", "horseshoe"})
        by_start = lambda calls: sorted(calls, key=lambda c: (c["start_frame"], c["species"]))
        self.assertEqual(mixed_calls, by_start(pip_calls + horse_calls))
        np.testing.assert_allclose(mixed, pip + horse, atol=1e-6)
        # Without noise, sound exists exactly inside the stated frames: the envelope is zero at
        # a call's first frame and still above zero at its last.
        inside = np.zeros(len(mixed), dtype=bool)
        for call in mixed_calls:
            inside[call["start_frame"]:call["end_frame"]] = True
            self.assertNotEqual(mixed[call["start_frame"] + 1], 0.0, call)
            self.assertNotEqual(mixed[call["end_frame"] - 1], 0.0, call)
        self.assertFalse(np.any(mixed[~inside]))


class FileLayout(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def test_time_expansion_declares_a_tenth_of_the_rate_with_the_same_samples(self):
        common = ["--kind", "mixed", "--rate", "384000", "--duration", "0.5", "--seed", "3"]
        real_path, real = make(self.tmp.name, "x1.wav", *common, "--expansion", "1")
        te_path, te = make(self.tmp.name, "x10.wav", *common, "--expansion", "10")
        real_samples, real_params = read_pcm(real_path)
        te_samples, te_params = read_pcm(te_path)
        self.assertEqual((real_params.framerate, te_params.framerate), (384000, 38400))
        np.testing.assert_array_equal(real_samples, te_samples)
        self.assertEqual(real["calls"][0]["start_frame"], te["calls"][0]["start_frame"])
        for a, b in zip(real["calls"], te["calls"]):
            self.assertAlmostEqual(b["file_start_s"], a["start_s"] * 10)
            self.assertAlmostEqual(b["file_end_hz"], a["end_hz"] / 10)

    def test_second_channel_is_delayed_and_attenuated(self):
        common = ["--kind", "pipistrelle", "--duration", "0.4", "--seed", "8", "--bits", "24"]
        mono_path, _ = make(self.tmp.name, "mono.wav", *common)
        for delay_ms, attenuation_db in [(0.25, 6.0), (1.0, 12.0)]:
            with self.subTest(delay_ms=delay_ms, attenuation_db=attenuation_db):
                path, info = make(self.tmp.name, "stereo.wav", *common, "--channels", "2",
                                  "--delay-ms", str(delay_ms),
                                  "--attenuation-db", str(attenuation_db))
                stereo, params = read_pcm(path)
                mono, _ = read_pcm(mono_path)
                self.assertEqual(params.nchannels, 2)
                np.testing.assert_array_equal(stereo[:, 0], mono[:, 0])
                left, right = stereo[:, 0], stereo[:, 1]
                expected_delay = round(delay_ms * 1e-3 * 384000)
                self.assertEqual(info["stereo"]["delay_frames"], expected_delay)
                # Cross-correlation over lags up to 2 ms finds the delay on its own.
                lags = range(-768, 769)
                n = len(left)
                scores = [np.dot(left[max(0, -k):n - max(0, k)], right[max(0, k):n - max(0, -k)])
                          for k in lags]
                self.assertEqual(lags[int(np.argmax(scores))], expected_delay)
                shifted = left[:n - expected_delay]
                gain = np.dot(shifted, right[expected_delay:]) / np.dot(shifted, shifted)
                self.assertAlmostEqual(gain, 10 ** (-attenuation_db / 20), places=4)

    def test_bit_depths(self):
        common = ["--kind", "horseshoe", "--duration", "0.2", "--seed", "4", "--channels", "2"]
        float_path, _ = make(self.tmp.name, "f.wav", *common, "--bits", "32f")
        chunks = read_chunks(float_path)
        tag, channels, rate, byte_rate, align, bits = struct.unpack_from("<HHIIHH", chunks[b"fmt "])
        self.assertEqual((tag, channels, rate, byte_rate, align, bits),
                         (3, 2, 384000, 384000 * 8, 8, 32))
        frames = 76800
        self.assertEqual(struct.unpack("<I", chunks[b"fact"])[0], frames)
        reference = np.frombuffer(chunks[b"data"], dtype="<f4").reshape(-1, 2)
        self.assertEqual(len(reference), frames)
        for bits, width, lsb in [("16", 2, 1 / 32767), ("24", 3, 1 / 8388607)]:
            with self.subTest(bits=bits):
                path, _ = make(self.tmp.name, f"{bits}.wav", *common, "--bits", bits)
                samples, params = read_pcm(path)
                self.assertEqual((params.sampwidth, params.nchannels, params.framerate,
                                  params.nframes), (width, 2, 384000, frames))
                np.testing.assert_allclose(samples, reference, rtol=0, atol=0.51 * lsb + 1e-7)

    def test_odd_sized_data_gets_a_pad_byte(self):
        path, _ = make(self.tmp.name, "odd.wav", "--kind", "noise", "--duration",
                       str(3 / 384000), "--bits", "24")
        self.assertEqual(len(read_chunks(path)[b"data"]), 9)
        self.assertEqual(os.path.getsize(path), 44 + 10)

    def test_streaming_gives_the_bytes_of_the_whole_render(self):
        for kind, bits, channels in [("mixed", "24", 2), ("pipistrelle", "32f", 1),
                                     ("noise", "16", 2)]:
            with self.subTest(kind=kind, bits=bits, channels=channels):
                spec = make_recording.RecordingSpec(kind=kind, duration_s=0.3, channels=channels,
                                                    bits=bits, seed=9, noise="white"
                                                    if kind == "noise" else "pink")
                whole = make_recording.recording_bytes(spec)
                streamed = io.BytesIO()
                make_recording.write_recording(spec, streamed, block_frames=997)
                self.assertEqual(streamed.getvalue(), whole)


class Noise(unittest.TestCase):
    def test_level_and_spectral_slope(self):
        # Octave-band power stays level for pink noise and rises 3 dB per octave for white.
        for noise, slope_db in [("pink", 0.0), ("white", 3.0)]:
            with self.subTest(noise=noise):
                spec = make_recording.RecordingSpec(kind="noise", rate=96000, duration_s=2.0,
                                                    bits="32f", noise=noise, noise_dbfs=-20.0)
                data = make_recording.recording_bytes(spec)
                x = np.frombuffer(read_chunks_bytes(data)[b"data"], dtype="<f4").astype(float)
                rms_db = 20 * np.log10(np.sqrt(np.mean(x ** 2)))
                self.assertAlmostEqual(rms_db, -20.0, delta=0.5)
                power = np.abs(np.fft.rfft(x)) ** 2
                freqs = np.fft.rfftfreq(len(x), 1 / 96000)
                bands = [power[(freqs >= f) & (freqs < 2 * f)].sum() for f in (500, 1000, 2000,
                                                                                 4000, 8000)]
                steps = np.diff(10 * np.log10(bands))
                np.testing.assert_allclose(steps, slope_db, atol=1.0)

    def test_seed_changes_the_noise_and_repeats_it(self):
        make_noise = lambda seed: make_recording.recording_bytes(
            make_recording.RecordingSpec(kind="noise", duration_s=0.01, seed=seed))
        self.assertEqual(make_noise(1), make_noise(1))
        self.assertNotEqual(make_noise(1), make_noise(2))


def read_chunks_bytes(data):
    with tempfile.NamedTemporaryFile(suffix=".wav") as f:
        f.write(data)
        f.flush()
        return read_chunks(f.name)


class Refusals(unittest.TestCase):
    CASES = [
        # (arguments, part of the message)
        (["--kind", "pipistrelle", "--rate", "44100"], "needs --rate of at least"),
        (["--kind", "horseshoe", "--rate", "96000"], "needs --rate of at least"),
        (["--rate", "384000", "--expansion", "7"], "not a multiple of --expansion"),
        (["--duration", "0"], "at least one frame"),
        (["--kind", "noise", "--duration", "3000", "--bits", "32f", "--channels", "2"],
         "do not fit in a RIFF file"),
        (["--block-frames", "0"], "--block-frames must be at least 1"),
        ([], "nothing to do"),
    ]

    def test_refusals(self):
        with tempfile.TemporaryDirectory() as tmp:
            for args, message in self.CASES:
                with self.subTest(args=args):
                    out = os.path.join(tmp, "refused.wav")
                    extra = ["--out", out] if args else []
                    result = run_cli(*args, *extra)
                    self.assertEqual(result.returncode, 2)
                    self.assertIn(message, result.stderr)
                    self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
