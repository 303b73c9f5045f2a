#!/usr/bin/python3
"""Draws Veloran's application icon.

The icon is a small spectrogram on a rounded square: three bat echolocation calls, each a
steep frequency sweep bending into a shallow tail, over a faint frequency grid, with the
matching oscillogram bursts underneath. It is rendered at four times the size and averaged
down for smooth edges.

Writes packaging/veloran-icon.png (128 x 128 RGBA), which the build compiles into the core
(embed_assets --bytes), and the same drawing at the desktop theme's other sizes under
packaging/icons/ (installed into the hicolor theme). Run with /usr/bin/python3 (needs NumPy) and
commit the pictures. Coordinates are in units of the 128-pixel design, scaled to each size.
"""

import pathlib
import struct
import zlib

import numpy as np

DESIGN = 128
SCALE = 4
THEME_SIZES = (16, 24, 32, 48, 64, 256, 512)
ROOT = pathlib.Path(__file__).resolve().parent.parent

# A dark-to-bright palette (black, violet, magenta, coral, peach, cream) for call energy.
PALETTE = np.array(
    [
        (0.00, (8, 6, 28)),
        (0.25, (59, 15, 112)),
        (0.50, (140, 41, 129)),
        (0.72, (222, 73, 104)),
        (0.88, (254, 159, 109)),
        (1.00, (252, 253, 191)),
    ],
    dtype=object,
)


def palette(level):
    stops = np.array([s for s, _ in PALETTE], dtype=float)
    colours = np.array([c for _, c in PALETTE], dtype=float)
    level = np.clip(level, 0.0, 1.0)
    return np.stack([np.interp(level, stops, colours[:, k]) for k in range(3)], axis=-1)


def rounded_square_mask(y, x, n, margin, radius):
    lo, hi = margin, n - margin
    cx = np.clip(x, lo + radius, hi - radius)
    cy = np.clip(y, lo + radius, hi - radius)
    inside_box = (x >= lo) & (x <= hi) & (y >= lo) & (y <= hi)
    return inside_box & ((x - cx) ** 2 + (y - cy) ** 2 <= radius**2)


def call_curve(x0, width, top, bottom, samples=400):
    """Points of one frequency-modulated call: hyperbolic sweep from `top` down to `bottom`."""
    t = np.linspace(0.0, 1.0, samples)
    x = x0 + width * t
    # Frequency falls fast at first, then flattens into the tail: f ~ 1 / (1 + k t).
    k = 9.0
    fall = (1.0 - 1.0 / (1.0 + k * t)) / (1.0 - 1.0 / (1.0 + k))
    y = top + (bottom - top) * fall
    # Energy peaks where the sweep bends, fading at both ends.
    ends = np.clip(np.minimum(t, 1.0 - t) / 0.12, 0.0, 1.0)
    energy = ends * (0.5 + 0.5 * np.exp(-(((t - 0.4) / 0.3) ** 2)))
    return x, y, energy


def call_intensity(yy, xx, curve, half_width):
    cx, cy, energy = curve
    best = np.zeros_like(xx, dtype=float)
    for px, py, e in zip(cx, cy, energy):
        d2 = (xx - px) ** 2 + (yy - py) ** 2
        best = np.maximum(best, e * np.exp(-d2 / (2 * half_width**2)))
    return best


def render(size):
    n = size * SCALE
    u = n / DESIGN  # supersampled pixels per design unit
    yy, xx = np.mgrid[0:n, 0:n].astype(float) + 0.5
    mask = rounded_square_mask(yy, xx, n, margin=4 * u, radius=26 * u)

    # Night-blue background, lighter towards the top.
    v = yy / n
    background = np.stack([14 + 10 * (1 - v), 22 + 22 * (1 - v), 52 + 40 * (1 - v)], axis=-1)

    # Frequency grid of the spectrogram panel.
    panel = (yy > 18 * u) & (yy < 92 * u) & (xx > 16 * u) & (xx < 112 * u)
    for row in range(26, 92, 16):
        line = np.abs(yy - row * u) < 0.5 * u
        background[line & panel] += (18, 26, 40)

    # Three calls, the later ones weaker as the bat flies off.
    level = np.zeros((n, n))
    for x0, gain in ((20, 1.0), (52, 0.85), (84, 0.7)):
        curve = call_curve(x0 * u, 26 * u, 22 * u, 84 * u, samples=220)
        level = np.maximum(level, gain * call_intensity(yy, xx, curve, 3.0 * u))
    glow = np.clip(level * 1.6, 0.0, 1.0)[..., None]
    colour = background * (1 - glow) + palette(level) * glow

    # Oscillogram bursts under each call.
    axis = 104 * u
    for x0, gain in ((20, 1.0), (52, 0.85), (84, 0.7)):
        t = (xx - x0 * u) / (26 * u)
        envelope = np.where((t >= 0) & (t <= 1), np.sin(np.pi * np.clip(t, 0, 1)) ** 1.5, 0.0)
        wave = envelope * gain * 10 * u * np.sin(2 * np.pi * t * (9 - 5 * t))
        trace = np.abs(yy - (axis - wave)) < 1.1 * u
        band = (np.abs(yy - axis) <= np.abs(wave) + 0.6 * u) & (envelope > 0.02)
        colour[band] = colour[band] * 0.55 + np.array((120, 210, 230)) * 0.45
        colour[trace & (envelope > 0.02)] = (170, 235, 245)
    baseline = (np.abs(yy - axis) < 0.5 * u) & (xx > 14 * u) & (xx < 114 * u)
    colour[baseline] = colour[baseline] * 0.4 + np.array((120, 210, 230)) * 0.6

    alpha = mask.astype(float)
    premultiplied = np.concatenate([colour * alpha[..., None], alpha[..., None] * 255], axis=-1)
    small = premultiplied.reshape(size, SCALE, size, SCALE, 4).mean(axis=(1, 3))
    a = small[..., 3:4]
    rgb = np.where(a > 0, small[..., :3] * 255 / np.maximum(a, 1e-9), 0)
    return np.clip(np.concatenate([rgb, a], axis=-1) + 0.5, 0, 255).astype(np.uint8)


def png_bytes(rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    height, width, _ = rgba.shape
    raw = b"".join(b"\x00" + rgba[row].tobytes() for row in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def main():
    targets = [(DESIGN, ROOT / "packaging" / "veloran-icon.png")]
    targets += [(size, ROOT / "packaging" / "icons" / f"{size}.png") for size in THEME_SIZES]
    for size, path in targets:
        data = png_bytes(render(size))
        path.parent.mkdir(exist_ok=True)
        path.write_bytes(data)
        print(f"{path.relative_to(ROOT)}: {len(data)} bytes")


if __name__ == "__main__":
    main()
