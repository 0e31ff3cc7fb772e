#!/usr/bin/env python3
"""Makes the big hostile inputs of the bad-data tests at run time.

    make_bad_data.py KIND SOURCE OUT [COUNT]

KIND is one of the makers below; SOURCE is the file it starts from (the
shipped tiles.png or jap.otf, or a JPEG of the sheet), OUT the file written,
COUNT the number each maker takes (chunks, scans, font units, megabytes).
Nothing here is kept in the sources: each input is a few lines of recipe.
"""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_chunks(png):
    """The chunks of a PNG as (type, data) pairs, signature dropped."""
    at, out = 8, []
    while at < len(png):
        (length,) = struct.unpack(">I", png[at:at + 4])
        out.append((png[at + 4:at + 8], png[at + 8:at + 8 + length]))
        at += 12 + length
    return out


def with_chunks_before_pixels(source, out, extra, count):
    """The shipped sheet with count copies of one chunk between IHDR and IDAT,
    written in blocks so that a file of a hundred megabytes costs a moment."""
    png = open(source, "rb").read()
    chunks = png_chunks(png)
    with open(out, "wb") as f:
        f.write(png[:8] + chunk(*chunks[0]))
        block = extra * 10000
        for _ in range(count // 10000):
            f.write(block)
        f.write(extra * (count % 10000))
        for kind, data in chunks[1:]:
            f.write(chunk(kind, data))


def empty_idats(source, out, count):
    with_chunks_before_pixels(source, out, chunk(b"IDAT", b""), count)


def text_chunks(source, out, count):
    with_chunks_before_pixels(source, out, chunk(b"tEXt", b"k\0"), count)


def ztxt_bombs(source, out, count):
    """zTXt chunks of 7.9 MB each once inflated (NUL bytes, about 7.7 KB each
    compressed)."""
    bomb = chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"\0" * 7900000, 9))
    with_chunks_before_pixels(source, out, bomb, count)


def zeros_after_rows(source, out, count):
    """The sheet (SOURCE) whose pixel stream goes on after its last row with
    30 GiB of zeros, a 31 MB file, in count IDAT chunks. The rows are deflated
    and flushed, then one run of 64 MiB of zeros deflated on its own (a
    self-contained block, as a full flush leaves it) stands repeated, then an
    empty last block and the checksum, worked out rather than summed: zeros
    leave its first half as it is and add the first half to the second once
    each. So the file takes a few seconds to make, not minutes."""
    png = open(source, "rb").read()
    chunks = png_chunks(png)
    rows = zlib.decompress(b"".join(data for kind, data in chunks if kind == b"IDAT"))
    run, runs = 64 << 20, 30 * 16
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = packer.compress(rows) + packer.flush(zlib.Z_FULL_FLUSH)
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    zeros = packer.compress(bytes(run)) + packer.flush(zlib.Z_FULL_FLUSH)
    last = zlib.compressobj(9, zlib.DEFLATED, -15).flush()
    adler = zlib.adler32(rows)
    low, high = adler & 0xFFFF, adler >> 16
    high = (high + run * runs % 65521 * low) % 65521
    stream = b"\x78\xda" + body + zeros * runs + last + struct.pack(">I", high << 16 | low)
    with open(out, "wb") as f:
        f.write(png[:8])
        for kind, data in chunks:
            if kind == b"IDAT":
                break
            f.write(chunk(kind, data))
        for i in range(count):
            f.write(chunk(b"IDAT", stream[i * len(stream) // count:(i + 1) * len(stream) // count]))
        f.write(chunk(b"IEND", b""))


def png_16bit_interlaced(source, out, side):
    """A valid side x side PNG, RGBA at 16 bits a channel, interlaced: the
    most a decoder spends on an image of that size. Every row is zeros."""
    rows = 0
    for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
                           (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)):
        width = (side - x0 + dx - 1) // dx
        height = (side - y0 + dy - 1) // dy
        if width and height:
            rows += height * (1 + width * 8)
    packer = zlib.compressobj(9)
    body = bytearray()
    block = b"\0" * (1 << 20)
    for _ in range(rows >> 20):
        body += packer.compress(block)
    body += packer.compress(b"\0" * (rows & ((1 << 20) - 1))) + packer.flush()
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 16, 6, 0, 0, 1)))
        for at in range(0, len(body), 1 << 16):
            f.write(chunk(b"IDAT", bytes(body[at:at + (1 << 16)])))
        f.write(chunk(b"IEND", b""))


def jpeg_many_scans(source, out, count):
    """A progressive JPEG (SOURCE, as ImageMagick writes it) whose last scan,
    a refinement, is repeated count times before the end of the image."""
    jpeg = open(source, "rb").read()
    last_scan = jpeg.rindex(b"\xff\xda")
    end = jpeg.rindex(b"\xff\xd9")
    scan = jpeg[last_scan:end]
    open(out, "wb").write(jpeg[:end] + scan * count + jpeg[end:])


def sfnt_tables(font):
    """The tables of an sfnt font as (tag, data) pairs, in directory order."""
    (count,) = struct.unpack(">H", font[4:6])
    tables = []
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables.append((tag, font[offset:offset + length]))
    return tables


def sfnt(version, tables):
    """An sfnt font of the given tables, each at a four-byte boundary."""
    out = bytearray(version + struct.pack(">HHHH", len(tables), 0, 0, 0))
    offset = 12 + 16 * len(tables)
    body = bytearray()
    for tag, data in tables:
        out += struct.pack(">4sIII", tag, 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return bytes(out + body)


def with_vertical_metrics(source, out, ascender):
    """The font with its ascender set to ascender font units and its
    descender and line gap to 0 in hhea and in OS/2 (typographic and
    Windows metrics alike), as a careless font editor might leave them."""
    font = open(source, "rb").read()
    tables = []
    for tag, data in sfnt_tables(font):
        data = bytearray(data)
        if tag == b"hhea":
            data[4:10] = struct.pack(">hhh", ascender, 0, 0)
        if tag == b"OS/2":
            data[68:74] = struct.pack(">hhh", ascender, 0, 0)
            data[74:78] = struct.pack(">HH", ascender, 0)
        tables.append((tag, bytes(data)))
    open(out, "wb").write(sfnt(font[:4], tables))


def tiny_metrics(source, out, ascender):
    with_vertical_metrics(source, out, ascender)


def woff(source, out, extra_megabytes):
    """The font as a WOFF, each table compressed, and an extra table of NUL
    bytes that inflates to extra_megabytes (none for 0)."""
    font = open(source, "rb").read()
    tables = sfnt_tables(font)
    if extra_megabytes:
        tables.append((b"zzzz", b"\0" * (extra_megabytes << 20)))
    entries, body = [], bytearray()
    offset = 44 + 20 * len(tables)
    total = 12 + 16 * len(tables)
    for tag, data in tables:
        packed = zlib.compress(data, 9)
        if len(packed) >= len(data):
            packed = data
        entries.append(struct.pack(">4sIIII", tag, offset + len(body), len(packed), len(data), 0))
        body += packed + b"\0" * (-len(packed) % 4)
        total += len(data) + (-len(data) % 4)
    header = struct.pack(">4s4sIHHIHHIIIII", b"wOFF", font[:4], 44 + 20 * len(tables) + len(body),
                         len(tables), 0, total, 1, 0, 0, 0, 0, 0, 0)
    open(out, "wb").write(header + b"".join(entries) + body)


def woff2_header(source, out, claimed_megabytes):
    """The 48-byte header of a WOFF2 that declares claimed_megabytes once
    inflated, then the font's bytes: it is turned away on its header."""
    font = open(source, "rb").read()
    header = struct.pack(">4s4sIHHIIHHIII", b"wOF2", font[:4], 48 + len(font), 1, 0,
                         claimed_megabytes << 20, len(font), 1, 0, 0, 0, 0)
    open(out, "wb").write(header + font)


def kern_table(source, out, megabytes):
    """The font with a kern table of megabytes (one format-0 subtable
    header, then NUL bytes), which the font loader reads whole."""
    font = open(source, "rb").read()
    kern = struct.pack(">HHHHH", 0, 1, 0, 0xFFFF, 1) + b"\0" * ((megabytes << 20) - 10)
    tables = sorted(sfnt_tables(font) + [(b"kern", kern)])
    open(out, "wb").write(sfnt(font[:4], tables))


MAKERS = {
    "empty_idats": empty_idats,
    "text_chunks": text_chunks,
    "ztxt_bombs": ztxt_bombs,
    "zeros_after_rows": zeros_after_rows,
    "png_16bit_interlaced": png_16bit_interlaced,
    "jpeg_many_scans": jpeg_many_scans,
    "tiny_metrics": tiny_metrics,
    "woff": woff,
    "woff2_header": woff2_header,
    "kern_table": kern_table,
}

if __name__ == "__main__":
    kind, source, out = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    MAKERS[kind](source, out, count)
