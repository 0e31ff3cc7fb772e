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
    make_zip.py OUT two_notes POEM      haiku.txt holding POEM, then two entries named notes.txt
    make_zip.py OUT notes_and_folder POEM
                                        haiku.txt holding POEM, a file notes.txt and a folder
                                        notes.txt/
    make_zip.py OUT encrypted_then_plain POEM
                                        haiku.txt marked encrypted (its data POEM behind the
                                        12 bytes of a password's header), then haiku.txt plain
    make_zip.py OUT end_records POEM    haiku.txt holding POEM, and a comment of 65,535 bytes
                                        packed with end records that each declare 65,535
                                        entries: 2,978 of them, after the archive's own
    make_zip.py OUT zip64_declaring N   a zip64 end record declaring N entries over a
                                        directory of N * 46 bytes, which the file holds as a
                                        hole (sparse, so it costs no disk); no real entry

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
ENCRYPTED = 1  # general purpose bit 0


def entry(name, data, mode=FILE, method=0, local_method=None, stored=None, flags=0):
    """An entry of the archive: the data is stored as it is unless stored bytes
    are given, and both headers say method unless the local one is given."""
    return dict(name=name.encode(), data=data, mode=mode, method=method,
                local_method=method if local_method is None else local_method,
                stored=data if stored is None else stored, flags=flags)


def end_record(count, directory_size, directory_at, comment_size=0):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, directory_size,
                       directory_at, comment_size)


def write(out, entries, comment=b""):
    body, directory = bytearray(), bytearray()
    for e in entries:
        name, data, stored = e["name"], e["data"], e["stored"]
        crc = zlib.crc32(data)
        offset = len(body)
        body += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, e["flags"], e["local_method"], 0,
                            0x21, crc, len(stored), len(data), len(name), 0) + name + stored
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 3 << 8 | 20, 20, e["flags"],
                                 e["method"], 0, 0x21, crc, len(stored), len(data), len(name),
                                 0, 0, 0, 0, e["mode"] << 16, offset) + name
    count = len(entries)
    with open(out, "wb") as f:
        f.write(body + directory + end_record(count, len(directory), len(body), len(comment)) +
                comment)


def write_zip64_declaring(out, count):
    """The directory a hole of count * 46 bytes, then the zip64 end record
    declaring count entries over it, its locator and the plain end record."""
    size = count * 46
    record = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, 0)
    locator = struct.pack("<IIQI", 0x07064B50, 0, size, 1)
    with open(out, "wb") as f:
        f.truncate(size)
        f.seek(size)
        f.write(record + locator + end_record(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF))


def deflated(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def main():
    out, kind, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    if kind == "zip64_declaring":
        write_zip64_declaring(out, int(args[0]))
        return
    poem = open(args[-1], "rb").read() if kind != "loop" else b""
    comment = b""
    if kind == "chain":
        n = int(args[0])
        names = ["haiku.txt"] + ["s%d" % i for i in range(1, n)] + ["real"]
        entries = [entry(a, b.encode(), LINK) for a, b in zip(names, names[1:])]
        entries.append(entry("real", poem))
    elif kind == "entries":
        n = int(args[0])
        entries = [entry("haiku.txt", poem)] + [entry("f%d" % i, b"x") for i in range(1, n)]
    elif kind == "loop":
        entries = [entry("haiku.txt", b"a", LINK), entry("a", b"haiku.txt", LINK)]
    elif kind == "link_to_dir":
        entries = [entry("haiku.txt", b"poems/", LINK), entry("poems/", b"", FOLDER),
                   entry("poems/haiku.txt", poem)]
    elif kind == "link_beside":
        entries = [entry("haiku.txt", poem), entry("other", b"haiku.txt", LINK)]
    elif kind == "method":
        entries = [entry("haiku.txt", poem, method=int(args[0]))]
    elif kind == "bad_deflate":
        packed = bytearray(deflated(poem))
        for i in range(2, 10):
            packed[i] ^= 0xA5
        entries = [entry("haiku.txt", poem, method=8, stored=bytes(packed))]
    elif kind == "header_says":
        entries = [entry("haiku.txt", poem, local_method=int(args[0]))]
    elif kind == "two_notes":
        entries = [entry("haiku.txt", poem), entry("notes.txt", b"first\n"),
                   entry("notes.txt", b"second\n")]
    elif kind == "notes_and_folder":
        entries = [entry("haiku.txt", poem), entry("notes.txt", b"notes\n"),
                   entry("notes.txt/", b"", FOLDER)]
    elif kind == "encrypted_then_plain":
        entries = [entry("haiku.txt", poem, stored=bytes(12) + poem, flags=ENCRYPTED),
                   entry("haiku.txt", poem)]
    elif kind == "end_records":
        entries = [entry("haiku.txt", poem)]
        comment = (end_record(65535, 0, 0) * (65535 // 22 + 1))[:65535]
    else:
        sys.exit("unknown kind: " + kind)
    write(out, entries, comment)


main()
