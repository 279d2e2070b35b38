#!/usr/bin/env python3
"""Draws the extension's icon, images/icon.png (128 x 128): a white `v` of two strokes meeting
in a point, on a rounded square in a dark teal, written as a PNG by hand (zlib and struct only).

    python3 images/draw_icon.py
"""

import math
import pathlib
import struct
import zlib

SIZE = 128
BACKGROUND = (0x1F, 0x5F, 0x6B)
STROKE = (0xFF, 0xFF, 0xFF)
RADIUS = 24          # of the square's corners
WIDTH = 16           # of the strokes
SAMPLES = 4          # per pixel side, for smooth edges

# The `v`: two segments from the top corners to the point at the bottom.
LEFT = ((30.0, 30.0), (64.0, 100.0))
RIGHT = ((98.0, 30.0), (64.0, 100.0))


def inside_square(x, y):
    cx = min(max(x, RADIUS), SIZE - RADIUS)
    cy = min(max(y, RADIUS), SIZE - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def distance_to_segment(x, y, segment):
    (ax, ay), (bx, by) = segment
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def pixel(px, py):
    square = stroke = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            x = px + (i + 0.5) / SAMPLES
            y = py + (j + 0.5) / SAMPLES
            if inside_square(x, y):
                square += 1
                if min(distance_to_segment(x, y, LEFT),
                       distance_to_segment(x, y, RIGHT)) <= WIDTH / 2:
                    stroke += 1
    total = SAMPLES * SAMPLES
    if square == 0:
        return (0, 0, 0, 0)
    mix = stroke / square
    color = tuple(round(b + (s - b) * mix) for b, s in zip(BACKGROUND, STROKE))
    return (*color, round(255 * square / total))


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png():
    rows = b"".join(b"\0" + bytes(v for px in range(SIZE) for v in pixel(px, py))
                    for py in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    (pathlib.Path(__file__).resolve().parent / "icon.png").write_bytes(png())
