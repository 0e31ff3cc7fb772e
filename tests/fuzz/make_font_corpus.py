#!/usr/bin/env python3
"""Writes the seed corpus of the font fuzzer into font_corpus/ beside it: a
minimal font, only the head, hhea and OS/2 tables the check reads, in each
container the game takes, and the first bytes of other kinds of file."""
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
    return bytes(data)


def hhea(ascender=800, descender=-200):
    data = bytearray(36)
    data[0:4] = struct.pack(">I", 0x00010000)
    data[4:10] = struct.pack(">hhh", ascender, descender, 0)
    return bytes(data)


def os2(flags=0):
    data = bytearray(96)
    data[0:2] = struct.pack(">H", 4)
    data[62:64] = struct.pack(">H", flags)
    data[68:74] = struct.pack(">hhh", 800, -200, 0)
    data[74:78] = struct.pack(">HH", 800, 200)
    return bytes(data)


TABLES = [(b"OS/2", os2()), (b"head", head()), (b"hhea", hhea())]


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
    "typo_metrics_asked_for.ttf": sfnt(b"true", [(b"OS/2", os2(0x80)), (b"head", head()),
                                                 (b"hhea", hhea(0, 0))]),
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
