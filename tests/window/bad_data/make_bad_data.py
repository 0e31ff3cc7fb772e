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


def clamp16(v):
    return max(-32768, min(32767, int(round(v))))


def scaled_simple_glyph(glyph, sx, sy):
    """A simple glyph with every point's x times sx and y times sy, written
    again with two-byte coordinates; its hinting program is kept."""
    (contours,) = struct.unpack(">h", glyph[:2])
    at = 10 + 2 * contours
    points = struct.unpack(">H", glyph[at - 2:at])[0] + 1 if contours else 0
    (length,) = struct.unpack(">H", glyph[at:at + 2])
    head, at = glyph[10:at + 2 + length], at + 2 + length
    flags = []
    while len(flags) < points:
        flag = glyph[at]
        at += 1
        flags.append(flag)
        if flag & 8:
            flags.extend([flag] * glyph[at])
            at += 1
    axes = []
    for short, same in ((2, 16), (4, 32)):
        value, values = 0, []
        for flag in flags:
            if flag & short:
                value += glyph[at] if flag & same else -glyph[at]
                at += 1
            elif not flag & same:
                value += struct.unpack(">h", glyph[at:at + 2])[0]
                at += 2
            values.append(value)
        axes.append(values)
    xs = [clamp16(x * sx) for x in axes[0]]
    ys = [clamp16(y * sy) for y in axes[1]]
    out = bytearray(struct.pack(">h4h", contours, min(xs, default=0), min(ys, default=0),
                                max(xs, default=0), max(ys, default=0)) + head)
    out += bytes(flag & 1 for flag in flags)
    for values in (xs, ys):
        out += b"".join(struct.pack(">h", clamp16(v - w)) for v, w in zip(values, [0] + values))
    return bytes(out)


def scaled_composite_glyph(glyph, sx, sy):
    """A composite glyph with its components' offsets scaled, as words."""
    contours, x0, y0, x1, y1 = struct.unpack(">h4h", glyph[:10])
    out = bytearray(struct.pack(">h4h", contours, clamp16(x0 * sx), clamp16(y0 * sy),
                                clamp16(x1 * sx), clamp16(y1 * sy)))
    at = 10
    while True:
        flags, component = struct.unpack(">HH", glyph[at:at + 4])
        at += 4
        if flags & 1:
            a, b = struct.unpack(">hh" if flags & 2 else ">HH", glyph[at:at + 4])
            at += 4
        else:
            a, b = struct.unpack(">bb" if flags & 2 else ">BB", glyph[at:at + 2])
            at += 2
        if flags & 2:
            a, b = clamp16(a * sx), clamp16(b * sy)
        out += struct.pack(">HH", flags | 1, component)
        out += struct.pack(">hh" if flags & 2 else ">HH", a, b)
        scale = 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
        out += glyph[at:at + scale]
        at += scale
        if not flags & 0x20:
            break
    return bytes(out + glyph[at:])


def widened(source, out, sx, ydiv):
    """Every glyph x times sx (outline points, component offsets, advances,
    side bearings); y, the vertical metrics, the control values and the em
    divided by ydiv, so that heights stay sane for the em."""
    font = open(source, "rb").read()
    tables = {tag: bytearray(data) for tag, data in sfnt_tables(font)}
    order = [tag for tag, _ in sfnt_tables(font)]
    sy = 1.0 / ydiv
    head, hhea, os2, maxp = tables[b"head"], tables[b"hhea"], tables[b"OS/2"], tables[b"maxp"]
    (count,) = struct.unpack(">H", maxp[4:6])
    long_loca = struct.unpack(">h", head[50:52])[0] == 1
    loca = struct.unpack(">%d%s" % (count + 1, "I" if long_loca else "H"), tables[b"loca"])
    if not long_loca:
        loca = [at * 2 for at in loca]
    glyf, new_glyf, new_loca = tables[b"glyf"], bytearray(), []
    for i in range(count):
        glyph = bytes(glyf[loca[i]:loca[i + 1]])
        if len(glyph) >= 10:
            simple = struct.unpack(">h", glyph[:2])[0] >= 0
            glyph = (scaled_simple_glyph if simple else scaled_composite_glyph)(glyph, sx, sy)
        new_loca.append(len(new_glyf))
        new_glyf += glyph + b"\0" * (-len(glyph) % 4)
    new_loca.append(len(new_glyf))
    tables[b"glyf"] = new_glyf
    tables[b"loca"] = struct.pack(">%dI" % len(new_loca), *new_loca)
    head[50:52] = struct.pack(">h", 1)
    head[18:20] = struct.pack(">H", int(struct.unpack(">H", head[18:20])[0] * sy))
    x0, y0, x1, y1 = struct.unpack(">4h", head[36:44])
    head[36:44] = struct.pack(">4h", clamp16(x0 * sx), clamp16(y0 * sy), clamp16(x1 * sx),
                              clamp16(y1 * sy))
    ascender, descender, gap = struct.unpack(">hhh", hhea[4:10])
    hhea[4:10] = struct.pack(">hhh", clamp16(ascender * sy), clamp16(descender * sy),
                             clamp16(gap * sy))
    hhea[10:12] = struct.pack(">H", min(65535, round(struct.unpack(">H", hhea[10:12])[0] * sx)))
    (metrics,) = struct.unpack(">H", hhea[34:36])
    hmtx = tables[b"hmtx"]
    for i in range(metrics):
        advance, bearing = struct.unpack(">Hh", hmtx[4 * i:4 * i + 4])
        hmtx[4 * i:4 * i + 4] = struct.pack(">Hh", min(65535, round(advance * sx)),
                                            clamp16(bearing * sx))
    for at in range(4 * metrics, len(hmtx) - 1, 2):
        hmtx[at:at + 2] = struct.pack(">h", clamp16(struct.unpack(">h", hmtx[at:at + 2])[0] * sx))
    values = struct.unpack(">hhhHH", os2[68:78])
    os2[68:78] = struct.pack(">hhhHH", *[clamp16(v * sy) for v in values[:3]],
                             *[round(v * sy) for v in values[3:]])
    if b"cvt " in tables:
        cvt = tables[b"cvt "]
        n = len(cvt) // 2
        tables[b"cvt "] = struct.pack(">%dh" % n,
                                      *[clamp16(v * sy) for v in struct.unpack(">%dh" % n, cvt[:2 * n])])
    open(out, "wb").write(sfnt(font[:4], [(tag, bytes(tables[tag])) for tag in order]))


def wide(source, out, times):
    """The font times wider, the em as it was: letters of 900 pixels and more
    at the menu's title size."""
    widened(source, out, times, 1)


def wide_em_256(source, out, times):
    """The font times wider and flattened to an em of 256 units (heights
    divided by 8 with it): letters thousands of pixels wide at the title size."""
    widened(source, out, times, 8)


def cmap_of_groups(groups):
    """A cmap of one format-12 subtable (Windows, full Unicode) of (first,
    last, first glyph) groups."""
    sub = struct.pack(">HHIII", 12, 0, 16 + 12 * len(groups), 0, len(groups))
    sub += b"".join(struct.pack(">III", *group) for group in groups)
    return struct.pack(">HHHHI", 0, 1, 3, 10, 12) + sub


def no_latin(source, out, _):
    """The font with kana, kanji and full-width forms mapped, nothing else:
    its format-12 cmap kept from U+3000 to U+9FFF, U+F900 to U+FAFF and
    U+FF00 to U+FFEF. Every glyph stays."""
    font = open(source, "rb").read()
    tables = sfnt_tables(font)
    cmap = dict(tables)[b"cmap"]
    (count,) = struct.unpack(">H", cmap[2:4])
    groups = []
    for i in range(count):
        (offset,) = struct.unpack(">I", cmap[8 + 8 * i:12 + 8 * i])
        if struct.unpack(">H", cmap[offset:offset + 2])[0] == 12:
            (n,) = struct.unpack(">I", cmap[offset + 12:offset + 16])
            groups = [struct.unpack(">III", cmap[offset + 16 + 12 * j:offset + 28 + 12 * j])
                      for j in range(n)]
    kept = []
    for first, last, glyph in groups:
        for low, high in ((0x3000, 0x9FFF), (0xF900, 0xFAFF), (0xFF00, 0xFFEF)):
            if max(first, low) <= min(last, high):
                kept.append((max(first, low), min(last, high), glyph + max(first, low) - first))
    cmap = cmap_of_groups(sorted(kept))
    open(out, "wb").write(sfnt(font[:4], [(tag, cmap if tag == b"cmap" else data)
                                          for tag, data in tables]))


def endless_hinting(source, out, _):
    """The font whose prep program, run before any glyph is hinted, jumps
    back to its own start for ever (PUSHW -3, JMPR)."""
    font = open(source, "rb").read()
    tables = [(tag, b"\xB8\xFF\xFD\x1C" if tag == b"prep" else data)
              for tag, data in sfnt_tables(font)]
    open(out, "wb").write(sfnt(font[:4], tables))


def png_of_colour(side):
    """A side x side PNG of one opaque colour."""
    rows = (b"\0" + b"\xff\xcc\x00\xff" * side) * side
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def colour_emoji(source, out, _):
    """A colour emoji font as such fonts are made, small: no outlines, one
    glyph (U+1F600) as a 16-pixel PNG in CBDT, its place in CBLC; the
    header, OS/2 and names of SOURCE."""
    font = open(source, "rb").read()
    keep = dict(sfnt_tables(font))
    side = 16
    image = png_of_colour(side)
    # Version 3.0; a glyph of format 17: small metrics, the PNG's length, the PNG.
    cbdt = struct.pack(">HH5BI", 3, 0, side, side, 0, side, side, len(image)) + image
    line = struct.pack(">bbB9b", side, 0, side, 1, 0, 0, 0, 0, 0, 0, 0, 0)
    # One index subtable of format 1 (offsets of 4 bytes) for glyph 1, images of format 17.
    index = struct.pack(">HHI", 1, 1, 8) + struct.pack(">HHIII", 1, 17, 4, 0, len(cbdt) - 4)
    strike = (struct.pack(">IIII", 8 + 48, len(index), 1, 0) + line + line
              + struct.pack(">HHBBBb", 1, 1, side, side, 32, 1))
    hhea = bytearray(keep[b"hhea"])
    hhea[34:36] = struct.pack(">H", 2)
    tables = [(b"CBDT", cbdt), (b"CBLC", struct.pack(">HHI", 3, 0, 1) + strike + index),
              (b"OS/2", keep[b"OS/2"]), (b"cmap", cmap_of_groups([(0x1F600, 0x1F600, 1)])),
              (b"head", keep[b"head"]), (b"hhea", bytes(hhea)),
              (b"hmtx", struct.pack(">HhHh", 2048, 0, 2048, 0)),
              (b"maxp", struct.pack(">IH", 0x5000, 2)), (b"name", keep[b"name"]),
              (b"post", struct.pack(">I", 0x30000) + b"\0" * 28)]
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
    "wide": wide,
    "wide_em_256": wide_em_256,
    "no_latin": no_latin,
    "endless_hinting": endless_hinting,
    "colour_emoji": colour_emoji,
}

if __name__ == "__main__":
    kind, source, out = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    MAKERS[kind](source, out, count)
