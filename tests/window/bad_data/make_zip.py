#!/usr/bin/env python3
"""Writes the odd archives of the bad-data tests, at test time.

    make_zip.py OUT chain N POEM        haiku.txt a symbolic link to s1, s1 to s2 ... sN-1
                                        to "real", which holds POEM: N links in all
    make_zip.py OUT entries N POEM      N entries: haiku.txt holding POEM and N - 1 small files
    make_zip.py OUT loop                haiku.txt a link to "a", "a" a link to haiku.txt
    make_zip.py OUT link_to_dir POEM    haiku.txt a link to the folder "poems/", which holds POEM
    make_zip.py OUT link_beside POEM    haiku.txt holding POEM, and "other", a link to it
    make_zip.py OUT method M POEM       haiku.txt holding POEM as it is, its directory and
                                        local header both saying compression method M
    make_zip.py OUT header_says M POEM  haiku.txt stored, holding POEM, its local header alone
                                        saying compression method M
    make_zip.py OUT bad_deflate POEM    haiku.txt holding POEM deflated, with bytes near the
                                        start of its compressed data changed so that it does
                                        not inflate

Every entry is written as Info-ZIP writes one made on Unix (create_system 3):
a link's mode, 0120777, stands in the high half of its external attributes
and its data is the target's name. POEM is a file whose bytes are taken.
"""
import struct
import sys
import zlib

LINK = 0o120777
FILE = 0o100644
FOLDER = 0o040755


def write(out, entries):
    """entries: (name, data, mode, method, local_method[, stored bytes]) each; the data
    is stored as it is unless the stored bytes are given."""
    body, directory = bytearray(), bytearray()
    for name, data, mode, method, local_method, *stored in entries:
        name = name.encode()
        crc = zlib.crc32(data)
        stored = stored[0] if stored else data
        offset = len(body)
        body += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, local_method, 0, 0x21, crc,
                            len(stored), len(data), len(name), 0) + name + stored
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 3 << 8 | 20, 20, 0, method,
                                 0, 0x21, crc, len(stored), len(data), len(name), 0, 0, 0, 0,
                                 mode << 16, offset) + name
    count = len(entries)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(directory), len(body), 0)
    with open(out, "wb") as f:
        f.write(body + directory + end)


def plain(name, data, mode=FILE):
    return (name, data, mode, 0, 0)


def main():
    out, kind, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    poem = open(args[-1], "rb").read() if kind not in ("loop",) else b""
    if kind == "chain":
        n = int(args[0])
        names = ["haiku.txt"] + ["s%d" % i for i in range(1, n)] + ["real"]
        entries = [plain(a, b.encode(), LINK) for a, b in zip(names, names[1:])]
        entries.append(plain("real", poem))
    elif kind == "entries":
        n = int(args[0])
        entries = [plain("haiku.txt", poem)] + [plain("f%d" % i, b"x") for i in range(1, n)]
    elif kind == "loop":
        entries = [plain("haiku.txt", b"a", LINK), plain("a", b"haiku.txt", LINK)]
    elif kind == "link_to_dir":
        entries = [plain("haiku.txt", b"poems/", LINK), plain("poems/", b"", FOLDER),
                   plain("poems/haiku.txt", poem)]
    elif kind == "link_beside":
        entries = [plain("haiku.txt", poem), plain("other", b"haiku.txt", LINK)]
    elif kind == "method":
        m = int(args[0])
        entries = [("haiku.txt", poem, FILE, m, m)]
    elif kind == "bad_deflate":
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = bytearray(packer.compress(poem) + packer.flush())
        for i in range(2, 10):
            packed[i] ^= 0xA5
        entries = [("haiku.txt", poem, FILE, 8, 8, bytes(packed))]
    elif kind == "header_says":
        entries = [("haiku.txt", poem, FILE, 0, int(args[0]))]
    else:
        sys.exit("unknown kind: " + kind)
    write(out, entries)


main()
