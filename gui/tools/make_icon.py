#!/usr/bin/env python3
"""Draws the program icon: three traces on a gray square with a dark frame.
Writes gui/resources/MAINICON.png (32 pixels, embedded in the window) and the
desktop icon set data/icons/hicolor/<N>x<N>/apps/<id>.png, one picture drawn
for each size rather than one picture scaled, so small sizes stay sharp and
large ones smooth. Standard library only; run it from anywhere."""
import math
import os
import struct
import zlib

APP_ID = "org.sigmetra.SigmetraView"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
BACKGROUND = (192, 192, 192)
FRAME = (64, 64, 64)
CENTRE_LINE = (128, 128, 128)
# The unfiltered trace, then Type A and Type B: smaller and later, as the
# filters smooth and delay the signal.
TRACES = (((0, 0, 255), 0, 1.0), ((255, 0, 0), 2, 0.8), ((0, 160, 0), 4, 0.6))


def trace_points(shift, scale):
    """One period of a sine on a 32-unit grid, x from 4 to 28."""
    steps = 96
    for i in range(steps + 1):
        u = 24 * i / steps
        yield 4 + u, 16 - scale * 9 * math.sin(2 * math.pi * (u - shift) / 24)


def stroke(coverage, size, points, width, smooth):
    """Adds the coverage of a polyline of the given width (in pixels) to the
    coverage map, with a one-pixel soft edge for antialiasing."""
    half = width / 2
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1e-12
        for py in range(max(0, int(min(y0, y1) - half - 1)), min(size, int(max(y0, y1) + half + 2))):
            for px in range(max(0, int(min(x0, x1) - half - 1)), min(size, int(max(x0, x1) + half + 2))):
                cx, cy = px + 0.5, py + 0.5
                t = min(1.0, max(0.0, ((cx - x0) * dx + (cy - y0) * dy) / length2))
                d = math.hypot(cx - (x0 + t * dx), cy - (y0 + t * dy))
                c = min(1.0, max(0.0, half + 0.5 - d)) if smooth else float(d <= half)
                if c > coverage[py][px]:
                    coverage[py][px] = c


def draw(size):
    scale = size / 32
    # Lines one pixel wide up to 40 pixels, then growing with the icon. Up to
    # 32 pixels they are drawn without antialiasing through pixel centres:
    # there it would only blur three traces that lie a pixel or two apart.
    width = max(1.0, size / 40)
    smooth = size > 32
    lift = 0 if smooth else 0.5
    frame = max(1, round(size / 32))
    pixels = [[BACKGROUND for _ in range(size)] for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if min(x, y, size - 1 - x, size - 1 - y) < frame:
                pixels[y][x] = FRAME

    def paint(points, colour):
        coverage = [[0.0] * size for _ in range(size)]
        stroke(coverage, size, [(x * scale, y * scale - lift) for x, y in points], width, smooth)
        for y in range(frame, size - frame):
            for x in range(frame, size - frame):
                c = coverage[y][x]
                if c > 0:
                    pixels[y][x] = tuple(round(p + (q - p) * c) for p, q in zip(pixels[y][x], colour))

    paint([(3.5, 16), (28.5, 16)], CENTRE_LINE)
    for colour, shift, amplitude in TRACES:
        paint(list(trace_points(shift, amplitude)), colour)
    return pixels


def png(pixels):
    size = len(pixels)
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    for size in SIZES:
        data = png(draw(size))
        write(os.path.join(top, "data", "icons", "hicolor", f"{size}x{size}", "apps", APP_ID + ".png"), data)
        if size == 32:
            write(os.path.join(top, "gui", "resources", "MAINICON.png"), data)


if __name__ == "__main__":
    main()
