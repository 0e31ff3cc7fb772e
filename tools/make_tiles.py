#!/usr/bin/env python3
"""Draws data/tiles.png, the game's sprite sheet, from the pictures below.

Pure standard library and fully deterministic: the same script always writes
the same bytes, so the committed sheet can be checked against it.

    python3 tools/make_tiles.py [output.png]

The sheet is 128 x 128 RGBA, one 16 x 16 sprite a cell:
  rows y = 0, 16, 32, 48  one season each (spring, summer, autumn, winter):
                          x = 0 floor, then scenery codes 1, 4, 3, 2, 5
                          at x = 16, 32, 48, 64, 80
  row  y = 64             falling particles: petal, leaf, maple leaf, snowflake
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

MAPLE = """
................
................
................
.......W........
....W..W..W.....
....WW.W.WW.....
.....WWWWW......
...WWWWWWWWW....
....WWWwWWW.....
.....WWwWW......
.......w........
.......w........
................
................
................
................
"""

LEAF = """
................
................
................
................
..........G.....
........GGG.....
.......GGGH.....
......GGLGH.....
.....GGLGH......
.....GLGHH......
....LLHH........
...L............
................
................
................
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


def disc(sprite, cx, cy, r, colour):
    for y in range(CELL):
        for x in range(CELL):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                sprite[y][x] = colour


def plum_petal():
    """A five-petalled plum blossom with a gold heart."""
    sprite = blank()
    pink, deep, gold = (246, 176, 200, 255), (214, 104, 146, 255), (255, 214, 112, 255)
    for k in range(5):
        a = math.radians(-90 + 72 * k)
        disc(sprite, 8 + 3.2 * math.cos(a), 8 + 3.2 * math.sin(a), 2.3, pink)
    disc(sprite, 8, 8, 1.6, deep)
    sprite[7][7] = sprite[8][8] = gold
    return outline(sprite, (150, 64, 104, 255))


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


def snowflake():
    """Eight arms, the straight ones branched, white on a pale blue halo so it shows
    over snow as well as over grass."""
    sprite = blank()
    white = (250, 252, 255, 255)
    for d in range(-5, 6):
        for x, y in ((8 + d, 8), (8, 8 + d)):
            sprite[y][x] = white
    for d in range(-3, 4):
        for x, y in ((8 + d, 8 + d), (8 + d, 8 - d)):
            sprite[y][x] = white
    for t in (-3, 3):
        for b in (-1, 1):
            sprite[8 + t][8 + b] = sprite[8 + b][8 + t] = white
    halo = (150, 176, 214, 255)
    out = [row[:] for row in sprite]
    for y in range(CELL):
        for x in range(CELL):
            near = [sprite[y + dy][x + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                    if 0 <= x + dx < CELL and 0 <= y + dy < CELL]
            if sprite[y][x][3] == 0 and any(p[3] for p in near):
                out[y][x] = halo
    return out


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

    summer, autumn = season_colours(SEASONS[1]), season_colours(SEASONS[2])
    blit(sheet, plum_petal(), 0, 64)
    blit(sheet, outline(parse(LEAF, summer), (30, 76, 48, 255)), 16, 64)
    blit(sheet, outline(parse(MAPLE, autumn), (112, 34, 34, 255)), 32, 64)
    blit(sheet, snowflake(), 48, 64)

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
