#!/usr/bin/env bash
# A broken "tiles.png" never takes the game down: Play says what is wrong (an
# "Error" box and the same line on stderr, naming the file and the cause) and
# the title menu comes back; once the sheet is good again, Play shows a board.
# One game process lives through every case in turn: the sheet is read afresh
# at each Play. Every format the image add-on reads is checked against its
# header before it is decoded (a short file of each is refused), and the
# game's peak resident memory stays under 300 MB throughout.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"

bad_make_dir tiles
SHIPPED="$WIN_TMP/shipped_tiles.png"
cp "$BAD_DATA/tiles.png" "$SHIPPED"
SHEET="$BAD_DATA/tiles.png"

make_missing() { rm -f "$SHEET"; }
make_empty() { : >"$SHEET"; }
make_truncated() { head -c $(($(stat -c %s "$SHIPPED") / 2)) "$SHIPPED" >"$SHEET"; }
make_not_an_image() { printf 'This is a sprite sheet, honestly.\n' >"$SHEET"; }
make_png_header_only() { head -c 33 "$SHIPPED" >"$SHEET"; }
make_bad_crc() {
    cp "$SHIPPED" "$SHEET"
    # A byte inside the first IDAT chunk, the critical one that holds the
    # pixels, wherever the art puts it: the file stays its size.
    local at
    at=$(python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); print(d.index(b"IDAT") + 8)' "$SHIPPED")
    printf '\xff' | dd of="$SHEET" bs=1 seek="$at" conv=notrunc status=none
}
# libpng only warns about a bad CRC in an optional chunk, and loads the image.
make_bad_text_crc() {
    python3 - "$SHIPPED" "$SHEET" <<'EOF2'
import struct, sys, zlib
png = open(sys.argv[1], "rb").read()
data = b"Comment\0made by hand"
crc = zlib.crc32(b"tEXt" + data) ^ 1
chunk = struct.pack(">I", len(data)) + b"tEXt" + data + struct.pack(">I", crc)
open(sys.argv[2], "wb").write(png[:33] + chunk + png[33:])
EOF2
}
make_small() { convert "$SHIPPED" -crop 64x64+0+0 +repage "PNG32:$SHEET"; }
make_huge() {
    # 16384 x 16384, one bit a pixel: a few hundred kilobytes on disk, a
    # gigabyte once decoded.
    python3 - "$SHEET" <<'EOF'
import struct, sys, zlib
side = 16384
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
row = b"\0" + b"\x55" * (side // 8)
packer = zlib.compressobj(9)
body = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n")
    f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)))
    f.write(chunk(b"IDAT", body))
    f.write(chunk(b"IEND", b""))
EOF
}
make_directory() { rm -f "$SHEET" && mkdir "$SHEET"; }
make_named_pipe() { rm -rf "$SHEET" && mkfifo "$SHEET"; }
make_link_to_zeros() { rm -rf "$SHEET" && ln -s /dev/zero "$SHEET"; }
make_link_to_own() { cp "$SHIPPED" "$BAD_DIR/my-tiles.png" && rm -rf "$SHEET" && ln -s ../my-tiles.png "$SHEET"; }
# The shipped sheet followed by a sparse tail: nothing past IEND is read.
make_sparse_tail() { rm -rf "$SHEET" && cp "$SHIPPED" "$SHEET" && truncate -s 100G "$SHEET"; }
# A small JPEG whose frame header claims 16384 x 16384: turned away before
# the decoder allocates a gigabyte for it.
make_jpeg_claims_16384() {
    convert "$SHIPPED" -resize 16x16 "JPG:$SHEET"
    python3 - "$SHEET" <<'EOF2'
import struct, sys
d = bytearray(open(sys.argv[1], "rb").read())
sof = d.index(b"\xff\xc0")
d[sof + 5:sof + 9] = struct.pack(">HH", 16384, 16384)
open(sys.argv[1], "wb").write(d)
EOF2
}
# The sheet in another format the image add-on reads, cut short. (Every
# format, cut every way, is in the unit tests; here a BMP, as the BMP that
# played a black board, and a WebP of the kind image editors write.)
cut_as() {
    local format=$1
    shift
    convert "$SHIPPED" "$@" "$format:$WIN_TMP/whole_sheet"
    head -c $(($(stat -c %s "$WIN_TMP/whole_sheet") * 2 / 3)) "$WIN_TMP/whole_sheet" >"$SHEET"
}
make_bmp_cut_short() { cut_as BMP; }
make_webp_cut_short() { cut_as WEBP; }
restore() { rm -rf "$SHEET" && cp "$SHIPPED" "$SHEET"; }

# case            | maker                  | what Play does | what the message says
CASES="
missing           | make_missing           | refused | not found
zero_bytes        | make_empty             | refused | empty
truncated         | make_truncated         | refused | cut short
png_header_only   | make_png_header_only   | refused | cut short
damaged_chunk     | make_bad_crc           | refused | damaged
bad_text_crc      | make_bad_text_crc      | runs
not_an_image      | make_not_an_image      | refused | not an image
smaller_than_128  | make_small             | refused | smaller than the 128 x 128
huge_16384        | make_huge              | refused | 16384 x 16384
a_directory       | make_directory         | refused | a directory, not a file
named_pipe        | make_named_pipe        | refused | a named pipe (FIFO), not a file
link_to_zeros     | make_link_to_zeros     | refused | a device, not a file
link_to_own       | make_link_to_own       | runs
sparse_tail_100g  | make_sparse_tail       | runs
jpeg_claims_16384 | make_jpeg_claims_16384 | refused | 16384 x 16384
bmp_cut_short     | make_bmp_cut_short     | refused | cut short
webp_cut_short    | make_webp_cut_short    | refused | cut short
shipped_again     | restore                | runs
"

win_start_x 640x480x24
bad_run_play_cases tiles.png "$CASES"
bad_quit
echo "ok: every broken tiles.png was reported, then a board with the good one, then Quit with status 0"
