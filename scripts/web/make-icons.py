#!/usr/bin/env python3
"""Draws the page's PNG icons (scripts/web/page/icon-192.png, icon-512.png) after icon.svg's
design: a raft of four deck tiles and a sail on a round patch of sea. Plain Python, no image
library; run it again after changing the design and commit the pictures."""
import os
import struct
import zlib

SEA, PATCH = (0x0B, 0x24, 0x33), (0x13, 0x5A, 0x7A)
DECK, EDGE, SAIL = (0xB5, 0x79, 0x3A), (0x7A, 0x4D, 0x21), (0xF4, 0xF6, 0xF9)


def colour_at(x, y):
    """The colour at a point of the 512-unit design."""
    if 248 <= x < 260 and 96 <= y < 236:
        return EDGE  # the mast
    if 96 <= y < 236 and 256 <= x <= 256 + (y - 96) * 100 / 140:
        return SAIL
    for tx, ty in ((136, 276), (216, 276), (296, 276), (216, 196)):
        if tx <= x < tx + 80 and ty <= y < ty + 80:
            edge = min(x - tx, tx + 80 - x, y - ty, ty + 80 - y) < 6
            return EDGE if edge else DECK
    if (x - 256) ** 2 + (y - 256) ** 2 <= 200 ** 2:
        return PATCH
    return SEA


def png(size):
    rows = []
    scale = 512 / size
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            row.extend(colour_at((i + 0.5) * scale, (j + 0.5) * scale))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    header = struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) +
            chunk(b'IEND', b''))


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'page')
for size in (192, 512):
    with open(os.path.join(here, f'icon-{size}.png'), 'wb') as out:
        out.write(png(size))
