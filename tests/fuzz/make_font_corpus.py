#!/usr/bin/env python3
"""Writes the seed corpus of the font fuzzer into font_corpus/ beside it: a
tiny TrueType font that FreeType opens and draws (a box for the characters it
lacks, a square for every printable ASCII character, nothing for the space),
in each container the game takes but WOFF2, whose header alone is given; that
font asking for its typographic metrics; and the first bytes of other kinds of
file."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "font_corpus")


def head():
    data = bytearray(54)
    data[0:4] = struct.pack(">I", 0x00010000)
    data[12:16] = struct.pack(">I", 0x5F0F3CF5)
    data[18:20] = struct.pack(">H", 1000)  # units per em
    data[36:44] = struct.pack(">hhhh", 0, -200, 1000, 800)  # box
    return bytes(data)  # short loca offsets


def hhea(ascender=800, descender=-200):
    data = bytearray(36)
    data[0:4] = struct.pack(">I", 0x00010000)
    data[4:10] = struct.pack(">hhh", ascender, descender, 0)
    data[34:36] = struct.pack(">H", 3)  # advances of all three glyphs
    return bytes(data)


def os2(flags=0):
    data = bytearray(96)
    data[0:2] = struct.pack(">H", 4)
    data[62:64] = struct.pack(">H", flags)
    data[68:74] = struct.pack(">hhh", 800, -200, 0)
    data[74:78] = struct.pack(">HH", 800, 200)
    return bytes(data)


def maxp():
    return struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, 3, 8, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)


def box(x0, y0, x1, y1):
    """A glyph of one closed contour of four on-curve points, no hinting."""
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    out = struct.pack(">hhhhhHH", 1, x0, y0, x1, y1, 3, 0) + b"\1" * 4
    last = (0, 0)
    xs, ys = b"", b""
    for x, y in points:
        xs += struct.pack(">h", x - last[0])
        ys += struct.pack(">h", y - last[1])
        last = (x, y)
    return out + xs + ys


def cmap():
    """Format 4: the space to glyph 2, every other printable ASCII character
    to glyph 1, through the glyph array."""
    first, last = 0x20, 0x7E
    glyphs = [2] + [1] * (last - first)
    # Two segments, the second the closing 0xFFFF; the first's range offset
    # counts from its own entry to the glyph array.
    sub = struct.pack(">HHHHHH", 4, 0, 0, 4, 4, 1) + struct.pack(">H", 0)
    sub += struct.pack(">HH", last, 0xFFFF) + b"\0\0" + struct.pack(">HH", first, 0xFFFF)
    sub += struct.pack(">hh", 0, 1) + struct.pack(">HH", 4, 0)
    sub += b"".join(struct.pack(">H", g) for g in glyphs)
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def glyf_and_loca():
    glyphs = [box(50, -100, 550, 700), box(100, 0, 600, 700), b""]
    glyf, loca = b"", []
    for g in glyphs:
        loca.append(len(glyf) // 2)
        glyf += g + b"\0" * (len(g) % 2)
    loca.append(len(glyf) // 2)
    return glyf, struct.pack(">%dH" % len(loca), *loca)


GLYF, LOCA = glyf_and_loca()


def tables(os2_table=None, hhea_table=None):
    return [(b"OS/2", os2_table or os2()), (b"cmap", cmap()), (b"glyf", GLYF), (b"head", head()),
            (b"hhea", hhea_table or hhea()), (b"hmtx", struct.pack(">HhHhHh", 600, 50, 700, 100,
                                                                  300, 0)),
            (b"loca", LOCA), (b"maxp", maxp()), (b"name", struct.pack(">HHH", 0, 0, 6)),
            (b"post", struct.pack(">I", 0x00030000) + b"\0" * 28)]


TABLES = tables()


def sfnt(version, tables, base=0):
    out = bytearray(version + struct.pack(">HHHH", len(tables), 0, 0, 0))
    start = base + 12 + 16 * len(tables)
    body = bytearray()
    for tag, data in tables:
        out += struct.pack(">4sIII", tag, 0, start + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return bytes(out + body)


def woff(tables):
    entries, body = bytearray(), bytearray()
    start = 44 + 20 * len(tables)
    total = 12 + 16 * len(tables)
    for tag, data in tables:
        packed = zlib.compress(data, 9)
        if len(packed) >= len(data):
            packed = data
        entries += struct.pack(">4sIIII", tag, start + len(body), len(packed), len(data), 0)
        body += packed + b"\0" * (-len(packed) % 4)
        total += len(data) + (-len(data) % 4)
    header = struct.pack(">4sIIHHIHHIIIII", b"wOFF", 0x00010000, start + len(body),
                         len(tables), 0, total, 1, 0, 0, 0, 0, 0, 0)
    return header + bytes(entries) + bytes(body)


FILES = {
    "truetype.ttf": sfnt(struct.pack(">I", 0x00010000), TABLES),
    "opentype.otf": sfnt(b"OTTO", TABLES),
    "typo_metrics_asked_for.ttf": sfnt(b"true", tables(os2(0x80), hhea(0, 0))),
    "collection.ttc": b"ttcf" + struct.pack(">III", 0x00010000, 1, 16) +
    sfnt(struct.pack(">I", 0x00010000), TABLES, 16),
    "font.woff": woff(TABLES),
    "font.woff2": b"wOF2" + struct.pack(">IIHHIIHHIIIII", 0x00010000, 48, 3, 0, 4096, 0, 1,
                                        0, 0, 0, 0, 0, 0),
    "type1.pfb": b"\x80\x01\x10\0\0\0%!PS-AdobeFont-1.0: Nothing",
    "bitmap.bdf": b"STARTFONT 2.1\nFONT -nothing\n",
    "bitmap.pcf.gz": b"\x1f\x8b\x08\0\0\0\0\0\0\3",
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
