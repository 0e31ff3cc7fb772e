#!/usr/bin/env python3
"""Draws data/tiles.png, the game's sprite sheet, from the pictures below.

Pure standard library and fully deterministic: the same script always writes
the same bytes, so the committed sheet can be checked against it.

    python3 tools/make_tiles.py [output.png]

The sheet is 128 x 128 RGBA, one 16 x 16 sprite a cell:
  rows y = 0, 16, 32, 48  one season each (spring, summer, autumn, winter):
                          x = 0 floor, then scenery codes 1, 4, 3, 2, 5
                          at x = 16, 32, 48, 64, 80
  row  y = 64             falling plum petals: flat, tilted, edge-on, far off
  row  y = 80             the wanderer at x = 0
  row  y = 112            word tiles first, middle, last at x = 16, 32, 48;
                          the exit icon at x = 112
Every other pixel is transparent.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 128
CELL = 16

CLEAR = (0, 0, 0, 0)
INK = (43, 33, 48, 255)  # the one outline colour of every sprite
SHADOW = (24, 18, 36, 96)  # drop shadow under solid things, blended onto the floor

# One palette for the whole sheet. Seasons share the stone, wood and paper
# tones and differ in foliage, ground and what settles on roofs and stones.
SEASONS = [
    {   # spring: plum blossom on soft young grass
        "name": "spring",
        "ground": [(150, 178, 112), (141, 169, 105), (160, 187, 121), (206, 178, 170)],
        "F": (233, 148, 178), "G": (249, 205, 219), "H": (196, 96, 136), "T": (92, 62, 62),
        "C": (243, 196, 210), "c": (218, 120, 154),
        "b": (176, 210, 132), "B": (133, 176, 96), "N": (86, 128, 70), "L": (166, 204, 118),
    },
    {   # summer: deep green, moss on stone
        "name": "summer",
        "ground": [(96, 146, 84), (88, 136, 78), (107, 157, 91), (128, 170, 96)],
        "F": (66, 132, 74), "G": (118, 178, 92), "H": (36, 90, 62), "T": (98, 70, 52),
        "C": (104, 156, 72), "c": (62, 114, 60),
        "b": (126, 192, 112), "B": (80, 150, 80), "N": (44, 100, 60), "L": (122, 186, 90),
    },
    {   # autumn: maple red on dry golden grass
        "name": "autumn",
        "ground": [(178, 146, 94), (168, 136, 88), (188, 156, 101), (194, 122, 74)],
        "F": (216, 92, 50), "G": (244, 166, 68), "H": (150, 46, 42), "T": (84, 56, 46),
        "C": (230, 136, 60), "c": (184, 62, 44),
        "b": (232, 214, 130), "B": (196, 178, 92), "N": (146, 120, 62), "L": (222, 170, 70),
    },
    {   # winter: snow over everything
        "name": "winter",
        "ground": [(224, 231, 242), (212, 221, 236), (234, 239, 247), (198, 210, 230)],
        "F": (232, 238, 248), "G": (255, 255, 255), "H": (166, 182, 212), "T": (78, 62, 66),
        "C": (246, 249, 255), "c": (184, 198, 224),
        "b": (150, 186, 148), "B": (104, 144, 108), "N": (66, 100, 78), "L": (238, 243, 252),
    },
]

# Colours that do not change with the season.
FIXED = {
    "K": INK,
    "R": (118, 116, 128, 255),  # stone, shaded
    "S": (168, 166, 172, 255),  # stone
    "s": (204, 202, 206, 255),  # stone, lit
    "D": (86, 84, 98, 255),  # stone, deep shade
    "Y": (255, 214, 112, 255),  # lamp light, gold
    "W": (196, 72, 52, 255),  # vermilion lacquer
    "w": (140, 44, 42, 255),  # vermilion in shade
    "P": (244, 234, 204, 255),  # paper
    "p": (214, 198, 160, 255),  # paper edge
    "O": (128, 84, 52, 255),  # roller wood
    "o": (176, 124, 72, 255),  # roller wood, lit
    "E": (232, 188, 150, 255),  # skin
    "e": (60, 42, 44, 255),  # eyes, hair
    "A": (214, 180, 110, 255),  # straw hat
    "a": (168, 130, 76, 255),  # straw hat, shaded
    "I": (64, 78, 132, 255),  # indigo robe
    "i": (44, 52, 96, 255),  # indigo robe, shaded
    "V": (238, 234, 226, 255),  # white collar, sash
    "Z": (216, 72, 56, 255),  # exit cross
}

# Scenery. Letters F G H T (tree), B b N L (bamboo) and C c (what has settled on
# top) take the season's colours; everything else is fixed. Dots are clear.
# Each picture keeps a clear border so the outline pass can ring it in ink.
TREE = """
................
.....GGFG.......
...FGGGFFFF.....
..FGGFFFFFFH....
.FGGFFFFFTFHF...
.FGFFFTFFFFHF...
.FFFFFFTFFFHHF..
.FFFHFFTTFHFHF..
..FFFFFFTFFHF...
..HFFFTFTHHHH...
...HHHTTTHHH....
......TTT.......
......TTT.......
.....TTTTT......
................
................
"""

LANTERN = """
................
.......cc.......
.....CCCCCc.....
...CCCCCCCCcc...
..RRRRRRRRRRRR..
....sSSSSSSR....
....sYYSSYYR....
....sYYSSYYR....
...RRRRRRRRRR...
......sSSR......
......sSSR......
......sSSR......
.....RRRRRR.....
....sSSSSSSR....
................
................
"""

ROCK = """
................
................
................
......CCcC......
....CCCCCCCc....
...CsCCSSCCRR...
..sssSSSSSSSRD..
..ssSSSSSSSSRD..
.sSSSSSSSSSRRDD.
.sSSSSSSSSRRRDD.
.SSSSSSSSSRRDDD.
..RSSSSSRRRDDD..
...DDRRRRDDDD...
................
................
................
"""

BAMBOO = """
................
....LL.....LL...
...LLLbB..LLLL..
.....LbB.LL.....
..bB..NN....bB..
..bB..bB.L..bB..
..NN..bBLLL.NN..
.LbB..bB....bBL.
.LbB..NN...LbBL.
..bB..bB....bB..
..NN..bB....NN..
..bB..bB....bB..
..bB..NN....bB..
..bB..bB....bB..
................
................
"""

SHRINE = """
................
................
.......cc.......
.....CCCCCc.....
...CCCCCCCCcc...
.CCCCCCCCCCCCcc.
.wwwwwwwwwwwwww.
...WWWWWWWWWW...
...WwKKKKKKwW...
...WwKYYYYKwW...
...WwKKYYKKwW...
...WWWWWWWWWW...
..sSSSSSSSSSSR..
..RRRRRRRRRRRR..
................
................
"""

# Outline and shadow are added later; word tiles have no roller here either.
WANDERER = """
................
......aAAa......
....aAAAAAAa....
..aaAAAAAAAAaa..
.aaaaaaaaaaaaaa.
....eEEEEEEe.Oo.
....EeEEEEeE.Oo.
....EEEEEEEE.Oo.
.....VIIIIV..Oo.
...IIIVIIVIIIOo.
..EIIIIVVIIIEEo.
...IIIVVVVIIIOo.
...IIIIIIIIIIOo.
...iIIIIIIIIiOo.
....ee....ee.Oo.
................
"""

def blank():
    return [[CLEAR] * CELL for _ in range(CELL)]


def parse(picture, colours):
    rows = [line for line in picture.strip("\n").split("\n")]
    assert len(rows) == CELL and all(len(r) == CELL for r in rows), picture
    sprite = blank()
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != ".":
                sprite[y][x] = colours[ch]
    return sprite


def season_colours(season):
    colours = dict(FIXED)
    for key in "FGHTCcBbNL":
        colours[key] = season[key] + (255,)
    return colours


def outline(sprite, colour=INK):
    """Rings every opaque shape in one pixel of ink, so a sprite keeps its
    silhouette on any floor and at any scale."""
    out = [row[:] for row in sprite]
    for y in range(CELL):
        for x in range(CELL):
            if sprite[y][x][3] != 0:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < CELL and 0 <= ny < CELL and sprite[ny][nx][3] == 255:
                    out[y][x] = colour
                    break
    return out


def shadow(sprite, cx, cy, rx, ry):
    """A soft oval under the sprite's foot, only where the sprite is clear."""
    out = [row[:] for row in sprite]
    for y in range(CELL):
        for x in range(CELL):
            d = ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2
            if d <= 1.0 and out[y][x][3] == 0:
                out[y][x] = SHADOW
    return out


def floor(season, salt):
    """Calm ground: the base tone with a sparse, fixed scatter of darker and
    lighter specks, plus a rare accent (petal, flower, leaf, blue shade)."""
    base, dark, light, accent = [c + (255,) for c in season["ground"]]
    tile = [[base] * CELL for _ in range(CELL)]
    state = 0x2545F491 ^ salt
    for _ in range(22):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        x, y = (state >> 8) % CELL, (state >> 16) % CELL
        tile[y][x] = dark if state & 1 else light
        if state & 6 == 0 and y + 1 < CELL:
            tile[y + 1][x] = dark  # a two-pixel tuft or drift now and then
    tile[11][4] = accent
    return tile


def word_tile(kind):
    """A piece of a hanging scroll: first has its roller on the left, last on
    the right, middle none; ink strokes count one, two, three."""
    sprite = blank()
    paper, edge = FIXED["P"], FIXED["p"]
    left = 3 if kind == 0 else 1
    right = 12 if kind == 2 else 14
    for y in range(4, 12):
        for x in range(left, right + 1):
            sprite[y][x] = edge if y in (4, 11) else paper
    if kind == 0:
        roller(sprite, 1)
    if kind == 2:
        roller(sprite, 13)
    strokes = {0: [(7, 5, 10)], 1: [(6, 6, 9), (9, 5, 11)], 2: [(5, 6, 9), (7, 6, 9), (9, 5, 11)]}
    mid = (left + right) // 2 - 7
    for y, x0, x1 in strokes[kind]:
        for x in range(x0 + mid, x1 + mid + 1):
            sprite[y][x] = INK
    sprite = outline(sprite)
    return shadow(sprite, 8, 13.5, 6.5, 1.6)


def roller(sprite, x):
    for y in range(2, 14):
        sprite[y][x] = FIXED["O"]
        sprite[y][x + 1] = FIXED["o"] if 3 <= y <= 12 else FIXED["O"]


# Falling petals. The game draws the four cells of row y = 64 at half to
# nearly whole size, turning, over every season's floor, so they are one
# gentle fall of plum petals rather than four seasons' things: small (five or
# six texels across), a pink that shows on grass, dry gold and snow alike,
# a deeper rose rim to hold the shape, and partly see-through so the board
# reads under them. Edges are drawn by coverage (4 x 4 samples a texel), for
# the non-premultiplied blender.
PETAL_PINK = (244, 164, 190)
PETAL_ROSE = (222, 112, 150)
PETAL_BLUSH = (250, 206, 220)
SUBSAMPLES = 4


def coverage(inside, x, y):
    """The share of texel (x, y) that lies inside the shape."""
    hits = 0
    for j in range(SUBSAMPLES):
        for i in range(SUBSAMPLES):
            hits += inside(x + (i + 0.5) / SUBSAMPLES, y + (j + 0.5) / SUBSAMPLES)
    return hits / (SUBSAMPLES * SUBSAMPLES)


def soft_petal(inside, heart, body, rim, opacity):
    """inside(x, y) says whether a point is on the petal and heart(x, y) whether
    it is well inside it; texels on the edge take the rim colour."""
    sprite = blank()
    for y in range(CELL):
        for x in range(CELL):
            full = coverage(inside, x, y)
            if full == 0:
                continue
            share = coverage(heart, x, y) / full
            colour = tuple(round(r + (b - r) * share) for b, r in zip(body, rim))
            sprite[y][x] = colour + (round(255 * opacity * full),)
    return sprite


def ellipse(cx, cy, rx, ry, turn=0.0):
    c, s = math.cos(turn), math.sin(turn)

    def inside(x, y):
        u, v = (x - cx) * c + (y - cy) * s, -(x - cx) * s + (y - cy) * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
    return inside


def petal_round():
    """A plum petal seen flat: round, with a small cleft at its outer edge."""
    body, heart = ellipse(8, 8, 2.9, 2.7), ellipse(8, 8, 2.0, 1.8)
    cleft = ellipse(8, 5.0, 0.7, 0.9)
    return soft_petal(lambda x, y: body(x, y) and not cleft(x, y), heart,
                      PETAL_PINK, PETAL_ROSE, 0.85)


def petal_tilted():
    """A petal tipped away from the eye: an oval drawn to a point at its root."""
    oval, heart = ellipse(8.6, 8, 2.6, 1.9, 0.5), ellipse(8.6, 8, 1.7, 1.0, 0.5)

    def inside(x, y):
        # the root: a short wedge towards the lower left
        u, v = x - 5.2, y - 6.2
        wedge = 0 <= u <= 3.0 and abs(v - 0.6 * u) <= 0.45 * u
        return oval(x, y) or wedge
    return soft_petal(inside, heart, PETAL_PINK, PETAL_ROSE, 0.8)


def petal_edge_on():
    """A cupped petal turning edge-on: a curved sliver."""
    outer, inner = ellipse(8, 8.6, 3.3, 2.6), ellipse(8, 10.2, 3.0, 2.3)
    body = lambda x, y: outer(x, y) and not inner(x, y)
    heart = lambda x, y: ellipse(8, 8.6, 2.5, 1.9)(x, y) and not inner(x, y)
    return soft_petal(body, heart, PETAL_PINK, PETAL_ROSE, 0.85)


def petal_far():
    """A small pale petal further off."""
    return soft_petal(ellipse(8, 8, 2.1, 1.8, 0.3), ellipse(8, 8, 1.2, 1.0, 0.3),
                      PETAL_BLUSH, PETAL_ROSE, 0.75)


def exit_icon():
    """A paper badge with a vermilion cross: the paper reads on black, the ink
    ring on the white highlight."""
    sprite = blank()
    for y in range(2, 14):
        for x in range(2, 14):
            corner = (x in (2, 13)) and (y in (2, 13))
            if not corner:
                sprite[y][x] = FIXED["P"]
    for y in range(4, 12):
        for x in range(4, 12):
            if abs(x - y) <= 1 or abs(x + y - 15) <= 1:
                sprite[y][x] = FIXED["Z"]
    return outline(sprite)


def blit(sheet, sprite, ox, oy):
    for y in range(CELL):
        for x in range(CELL):
            sheet[oy + y][ox + x] = sprite[y][x]


def scenery(picture, colours, foot=(8, 13.3, 6.0, 1.8)):
    sprite = outline(parse(picture, colours))
    return shadow(sprite, *foot)


def build_sheet():
    sheet = [[CLEAR] * SIZE for _ in range(SIZE)]
    # scenery cell code -> column of the sheet; the columns are not in code order
    columns = {1: 16, 4: 32, 3: 48, 2: 64, 5: 80}
    pictures = {1: TREE, 4: LANTERN, 3: ROCK, 2: BAMBOO, 5: SHRINE}
    for level, season in enumerate(SEASONS):
        colours = season_colours(season)
        y = CELL * level
        blit(sheet, floor(season, level * 7919), 0, y)
        for code, x in columns.items():
            blit(sheet, scenery(pictures[code], colours), x, y)

    for k, petal in enumerate((petal_round, petal_tilted, petal_edge_on, petal_far)):
        blit(sheet, petal(), CELL * k, 64)

    wanderer = outline(parse(WANDERER, FIXED))
    blit(sheet, shadow(wanderer, 8, 15, 5.0, 1.2), 0, 80)

    for kind in range(3):
        blit(sheet, word_tile(kind), 16 + 16 * kind, 112)
    blit(sheet, exit_icon(), 112, 112)
    return sheet


def png_bytes(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "tiles.png")
    with open(target, "wb") as f:
        f.write(png_bytes(build_sheet()))


if __name__ == "__main__":
    main()
