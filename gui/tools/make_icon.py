#!/usr/bin/env python3
"""Draws the program icon gui/resources/MAINICON.png: three traces on a gray
square with a dark frame. Standard library only; run it from anywhere."""
import math
import os
import struct
import zlib

SIZE = 32
BACKGROUND = (192, 192, 192)
FRAME = (64, 64, 64)


def traces():
    """One period of a sine, and two smoothed copies shifted to the right, as
    the window draws the unfiltered trace and the two filtered ones."""
    def point(i, shift, scale):
        x = 4 + i
        y = 16 - scale * 9 * math.sin(2 * math.pi * (i - shift) / 24)
        return x, round(y)
    for colour, shift, scale in (((0, 0, 255), 0, 1.0), ((255, 0, 0), 2, 0.8), ((0, 160, 0), 4, 0.6)):
        yield colour, [point(i, shift, scale) for i in range(0, 25)]


def line(pixels, a, b, colour):
    (x0, y0), (x1, y1) = a, b
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for s in range(steps + 1):
        x = round(x0 + (x1 - x0) * s / steps)
        y = round(y0 + (y1 - y0) * s / steps)
        if 0 <= x < SIZE and 0 <= y < SIZE:
            pixels[y][x] = colour


def main():
    pixels = [[BACKGROUND for _ in range(SIZE)] for _ in range(SIZE)]
    for i in range(SIZE):
        for x, y in ((i, 0), (i, SIZE - 1), (0, i), (SIZE - 1, i)):
            pixels[y][x] = FRAME
    line(pixels, (3, 16), (28, 16), (128, 128, 128))
    for colour, points in traces():
        for a, b in zip(points, points[1:]):
            line(pixels, a, b, colour)

    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "MAINICON.png")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
