#!/usr/bin/env python3
"""Draws the maker's logo shown in the control panel: a gold ten-pointed star in a
ringed dark disc, and three gold bars in place of a word mark. 556 x 240 RGBA PNG,
transparent around the shapes, anti-aliased by 4 x 4 supersampling. Deterministic:
the same script always writes the same bytes.

usage: tools/make-logo.py [output.png]   (default web/branding/tenmark-logo.png)
"""
import math
import struct
import sys
import zlib
from pathlib import Path

WIDTH, HEIGHT = 556, 240
SAMPLES = 4

GOLD = (212, 175, 55)
BRIGHT_GOLD = (240, 215, 140)
DISC = (12, 12, 12)

CX, CY = 120.0, 120.0
DISC_R = 104.0
RING_INNER, RING_OUTER = 92.0, 102.0
STAR_POINTS = 10
STAR_OUTER, STAR_INNER = 78.0, 38.0
BARS = [  # x0, x1, y centre, half height
    (258.0, 528.0, 82.0, 14.0),
    (258.0, 468.0, 124.0, 10.0),
    (258.0, 408.0, 160.0, 7.0),
]


def inside_star(x, y):
    dx, dy = x - CX, y - CY
    r = math.hypot(dx, dy)
    if r > STAR_OUTER:
        return False
    if r < STAR_INNER * 0.8:
        return True
    step = math.pi / STAR_POINTS
    a = (math.atan2(dy, dx) + math.pi / 2) % (2 * step)
    # Radius of the star's edge at this angle: a straight line from a tip to a notch.
    t = a / step if a <= step else (2 * step - a) / step
    tip = (STAR_OUTER, 0.0)
    notch = (STAR_INNER * math.cos(step), STAR_INNER * math.sin(step))
    ex = tip[0] + (notch[0] - tip[0]) * t
    ey = tip[1] + (notch[1] - tip[1]) * t
    return r <= math.hypot(ex, ey)


def inside_bar(x, y, bar):
    x0, x1, yc, hh = bar
    if abs(y - yc) > hh:
        return False
    if x0 + hh <= x <= x1 - hh:
        return True
    ex = x0 + hh if x < x0 + hh else x1 - hh
    return math.hypot(x - ex, y - yc) <= hh


def colour_at(x, y):
    """Colour of one sample point, or None where the logo is transparent."""
    r = math.hypot(x - CX, y - CY)
    if r <= DISC_R:
        if RING_INNER <= r <= RING_OUTER:
            return GOLD
        if inside_star(x, y):
            # A lighter face towards the top-left gives the star some depth.
            shade = max(0.0, min(1.0, 0.5 - (x - CX + y - CY) / (4 * STAR_OUTER)))
            return tuple(round(g + (b - g) * shade) for g, b in zip(GOLD, BRIGHT_GOLD))
        return DISC
    for bar in BARS:
        if inside_bar(x, y, bar):
            return GOLD
    return None


def render():
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(HEIGHT):
        row = bytearray([0])  # filter type: none
        for px in range(WIDTH):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    if c is not None:
                        hits += 1
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
            if hits:
                row += bytes((acc[0] // hits, acc[1] // hits, acc[2] // hits, round(255 * hits / n)))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return b"".join(rows)


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    default = Path(__file__).resolve().parent.parent / "web" / "branding" / "tenmark-logo.png"
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(png(WIDTH, HEIGHT, render()))


if __name__ == "__main__":
    main()
