#!/usr/bin/env python3
"""Draws the interface's small pictures into content/ui/sprites (white on transparent, so that an
Image's colour tints them). Run from the repository root; the results are committed."""
import math
import os
import struct
import zlib


def write_png(path, size, alpha):
    rows = b""
    for y in range(size):
        rows += b"\x00" + b"".join(struct.pack("BBBB", 255, 255, 255, alpha(x, y)) for x in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def coverage(d, half_width):
    """Antialiased coverage of a stroke at distance d from its centre line."""
    return max(0.0, min(1.0, half_width - d + 0.5))


def stage_lost(size=64):
    # A ring with a cross: the marker of the stage the island was lost in.
    c = (size - 1) / 2.0
    radius, ring, bar, arm = size * 0.42, size * 0.06, size * 0.07, size * 0.24

    def alpha(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy)
        a = coverage(abs(r - radius), ring)
        for sx in (1, -1):
            # distance to the diagonal segment through the centre
            t = max(-arm, min(arm, (dx + sx * dy) / 2.0))
            d = math.hypot(dx - t, dy - sx * t)
            a = max(a, coverage(d, bar))
        return int(round(a * 255))

    return alpha


if __name__ == "__main__":
    out = os.path.join("content", "ui", "sprites")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "stage_lost.png"), 64, stage_lost())
