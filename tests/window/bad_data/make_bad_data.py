#!/usr/bin/env python3
"""Makes the big hostile inputs of the bad-data tests at run time.

    make_bad_data.py KIND SOURCE OUT [COUNT]

KIND is one of the makers below; SOURCE is the shipped file it starts from
(tiles.png for the images, jap.otf for the fonts), OUT the file written.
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


MAKERS = {
    "empty_idats": empty_idats,
    "text_chunks": text_chunks,
    "ztxt_bombs": ztxt_bombs,
    "png_16bit_interlaced": png_16bit_interlaced,
    "jpeg_many_scans": jpeg_many_scans,
}

if __name__ == "__main__":
    kind, source, out = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    MAKERS[kind](source, out, count)
