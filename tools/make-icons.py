#!/usr/bin/env python3
"""Draws the application icon (a circular dark-blue emblem crossed by a bright
blue band, transparent outside the circle) and writes it into config/icons/ as
PNG images of 32, 128 and 256 pixels and as the raw 32 x 32 RGBA window icon.
Deterministic: the same script writes the same bytes."""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "config", "icons")


def pixel(x, y, size):
    # Sample 4 x 4 points a pixel for smooth edges.
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(4):
        for sx in range(4):
            u = (x + (sx + 0.5) / 4) / size * 2 - 1
            v = (y + (sy + 0.5) / 4) / size * 2 - 1
            r = math.hypot(u, v)
            if r > 0.96:
                continue
            # dark-blue disc with a lighter rim
            col = (14, 30, 72) if r < 0.86 else (40, 80, 160)
            # the bright band, rising from lower left to upper right
            d = abs(u * 0.42 + v * 0.91) / math.hypot(0.42, 0.91)
            if d < 0.17 and r < 0.86:
                col = (64, 170, 255)
            for i in range(3):
                acc[i] += col[i]
            acc[3] += 255
    n = 16
    a = acc[3] / n
    if a == 0:
        return (0, 0, 0, 0)
    cover = acc[3] / 255
    return tuple(int(round(acc[i] / cover)) for i in range(3)) + (int(round(a)),)


def rgba(size):
    return bytes(c for y in range(size) for x in range(size) for c in pixel(x, y, size))


def png(size, data):
    rows = b"".join(b"\x00" + data[y * size * 4:(y + 1) * size * 4] for y in range(size))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    sizes = {n: rgba(n) for n in (32, 128, 256)}
    pngs = {n: png(n, d) for n, d in sizes.items()}
    files = {
        "32x32.png": pngs[32],
        "128x128.png": pngs[128],
        "128x128@2x.png": pngs[256],
        "32x32.rgba": sizes[32],
    }
    for name, blob in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(blob)
    assert len(sizes[32]) == 4096
    return 0


if __name__ == "__main__":
    sys.exit(main())
