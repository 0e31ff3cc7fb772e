#!/usr/bin/env python3
"""Draws the application icons from the game's own art.

The wanderer sprite of tools/make_tiles.py, enlarged with nearest-neighbour,
stands on a rounded plum-pink tile with a plum blossom from the sheet in its
corner. Each size is drawn at its own resolution, so the sprite is enlarged
by a whole factor and keeps its pixel art. Pure standard library and
deterministic, like the sheet itself.

    python3 tools/make_icons.py [output-dir]

writes <output-dir>/hicolor/<n>x<n>/apps/plumrae.png for n = 16, 32, 48, 64,
128 and 256 (default output-dir: packaging/icons).
"""

import os
import sys

import make_tiles as tiles

SIZES = [16, 32, 48, 64, 128, 256]

TOP = (250, 228, 234)  # pale dawn pink ...
BOTTOM = (222, 166, 190)  # ... darkening to plum
RIM = (150, 64, 104, 255)

WANDERER = (0, 80)  # cells of the sheet
BLOSSOM = (0, 64)


def inside_tile(x, y, size, radius):
    """A square with rounded corners, tested at the pixel's centre."""
    cx = min(max(x + 0.5, radius), size - radius)
    cy = min(max(y + 0.5, radius), size - radius)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius


def background(size):
    radius = size / 6
    rim = max(1, size // 32)
    picture = [[tiles.CLEAR] * size for _ in range(size)]
    for y in range(size):
        t = y / (size - 1)
        band = tuple(int(round(a + (b - a) * t)) for a, b in zip(TOP, BOTTOM)) + (255,)
        for x in range(size):
            if not inside_tile(x, y, size, radius):
                continue
            inner = inside_tile(x - rim, y - rim, size - 2 * rim, radius - rim) if (
                rim <= x < size - rim and rim <= y < size - rim) else False
            picture[y][x] = band if inner else RIM
    return picture


def over(dst, src):
    a = src[3] / 255
    if a == 0:
        return dst
    rgb = tuple(int(round(src[i] * a + dst[i] * (1 - a))) for i in range(3))
    return rgb + (max(src[3], dst[3]),)


def stamp(picture, sheet, cell, scale, ox, oy):
    size = len(picture)
    for y in range(16 * scale):
        for x in range(16 * scale):
            if 0 <= ox + x < size and 0 <= oy + y < size:
                px = sheet[cell[1] + y // scale][cell[0] + x // scale]
                picture[oy + y][ox + x] = over(picture[oy + y][ox + x], px)


def icon(sheet, size):
    picture = background(size)
    scale = max(1, round(size * 0.8 / 16))
    if size >= 64:
        small = max(1, scale // 3)
        stamp(picture, sheet, BLOSSOM, small, size // 16, size // 16)
    offset = (size - 16 * scale) // 2
    stamp(picture, sheet, WANDERER, scale, offset, size - 16 * scale - (size - 16 * scale) // 4)
    return picture


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "packaging", "icons")
    sheet = tiles.build_sheet()
    for size in SIZES:
        folder = os.path.join(root, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "plumrae.png"), "wb") as f:
            f.write(tiles.png_bytes(icon(sheet, size)))


if __name__ == "__main__":
    main()
