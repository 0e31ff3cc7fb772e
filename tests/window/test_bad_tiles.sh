#!/usr/bin/env bash
# A broken "tiles.png" never takes the game down: Play says what is wrong (an
# "Error" box and the same line on stderr, naming the file and the cause) and
# the title menu comes back; once the sheet is good again, Play shows a board.
# One game process lives through every case in turn: the sheet is read afresh
# at each Play. The sheet is a PNG and nothing else: another kind of image is
# named and refused by its first bytes, and a PNG is read by libpng within
# the game's limits, each chunk's length checked before its data is read,
# and no further than its last row. The big inputs (millions of chunks, text
# that inflates to gigabytes, 4096 x 4096 sheets, 30 GiB of zeros after the
# rows) are made here by bad_data/make_bad_data.py. The game's peak resident memory stays under
# 300 MB throughout. Then Escape in the menu ends the program with status 0
# (quit).
#
# Each row is a case that passes or fails on its own; after a failure the next
# case gets a fresh game. bash test_bad_tiles.sh [CASE...], or
# WIN_CASES="CASE..." ctest -R window_bad_tiles.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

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
# The sheet in another format, cut short: refused for its kind before its
# length matters. (Every kind the first bytes name is in the unit tests.)
cut_as() {
    local format=$1
    shift
    convert "$SHIPPED" "$@" "$format:$WIN_TMP/whole_sheet"
    head -c $(($(stat -c %s "$WIN_TMP/whole_sheet") * 2 / 3)) "$WIN_TMP/whole_sheet" >"$SHEET"
}
make_bmp_cut_short() { cut_as BMP; }
make_webp_cut_short() { cut_as WEBP; }
MAKE_BAD="$(dirname "$0")/bad_data/make_bad_data.py"
make_bad() { python3 "$MAKE_BAD" "$1" "$SHIPPED" "$SHEET" "${2:-0}"; }
# 11.7 million empty pixel chunks, 140 MB, before the sheet's own.
make_empty_idats_140mb() { make_bad empty_idats 11700000; }
# Fewer, but more than the chunk limit: 20,000 of them, 240 KB.
make_empty_idats_20000() { make_bad empty_idats 20000; }
# 12.7 million empty text chunks, 152 MB.
make_text_chunks_12m() { make_bad text_chunks 12700000; }
# 2,000 compressed text chunks of 7.9 MB each once inflated: a 15 MB file.
make_ztxt_bombs_2000() { make_bad ztxt_bombs 2000; }
# As many as the limit allows: the decoder never inflates them.
make_ztxt_bombs_500() { make_bad ztxt_bombs 500; }
# The sheet's rows, then 30 GiB of zeros in the same pixel stream: a 31 MB
# file whose one pixel chunk is refused on its length; the same stream in
# 16,000 chunks, under the chunk limit, refused once the last row is out.
make_zeros_tail() { make_bad zeros_after_rows 1; }
make_zeros_tail_16000() { make_bad zeros_after_rows 16000; }
# A progressive JPEG of the sheet with 2,000 refinement scans.
make_jpeg_2000_scans() {
    convert "$SHIPPED" -interlace JPEG "JPG:$WIN_TMP/progressive.jpg"
    python3 "$MAKE_BAD" jpeg_many_scans "$WIN_TMP/progressive.jpg" "$SHEET" 2000
}
# Valid 4096 x 4096 sheets of three kinds.
make_webp_4096() { convert "$SHIPPED" -background none -extent 4096x4096 -define webp:lossless=true "WEBP:$SHEET"; }
make_jpeg_4096() { convert "$SHIPPED" -background white -extent 4096x4096 -interlace JPEG "JPG:$SHEET"; }
make_png16_interlaced_4096() { make_bad png_16bit_interlaced 4096; }
# The largest sheet the game takes, in the format that costs a decoder most.
make_png16_interlaced_1024() {
    convert "$SHIPPED" -background none -extent 1024x1024 -depth 16 -interlace PNG "PNG64:$SHEET"
}
restore() { rm -rf "$SHEET" && cp "$SHIPPED" "$SHEET"; }

# case                    | maker                      | what Play does | what the message says
CASES="
missing                   | make_missing               | refused | not found
zero_bytes                | make_empty                 | refused | empty
truncated                 | make_truncated             | refused | cut short
png_header_only           | make_png_header_only       | refused | cut short
damaged_chunk             | make_bad_crc               | refused | damaged
bad_text_crc              | make_bad_text_crc          | runs
not_an_image              | make_not_an_image          | refused | the file is not a PNG image; the game reads PNG only
smaller_than_128          | make_small                 | refused | smaller than the 128 x 128
huge_16384                | make_huge                  | refused | 16384 x 16384 pixels, larger than the 1024 x 1024
a_directory               | make_directory             | refused | a directory, not a file
named_pipe                | make_named_pipe            | refused | a named pipe (FIFO), not a file
link_to_zeros             | make_link_to_zeros         | refused | a device, not a file
link_to_own               | make_link_to_own           | runs
sparse_tail_100g          | make_sparse_tail           | runs
jpeg_claims_16384         | make_jpeg_claims_16384     | refused | the file is a JPEG image; the game reads PNG only
bmp_cut_short             | make_bmp_cut_short         | refused | the file is a BMP image
webp_cut_short            | make_webp_cut_short        | refused | the file is a WebP image
empty_idats_140mb         | make_empty_idats_140mb     | refused | more than 16384 chunks
empty_idats_20000         | make_empty_idats_20000     | refused | more than 16384 chunks
text_chunks_12m           | make_text_chunks_12m       | refused | more than 512 optional chunks
ztxt_bombs_2000           | make_ztxt_bombs_2000       | refused | more than 512 optional chunks
ztxt_bombs_500            | make_ztxt_bombs_500        | runs
zeros_after_rows          | make_zeros_tail            | refused | pixel data runs to 30 MB, far more than a 128 x 128 image can need
zeros_after_rows_16000    | make_zeros_tail_16000      | refused | pixel data goes on past its last row, more than a 128 x 128 image can need
jpeg_2000_scans           | make_jpeg_2000_scans       | refused | the file is a JPEG image
webp_lossless_4096        | make_webp_4096             | refused | the file is a WebP image
jpeg_progressive_4096     | make_jpeg_4096             | refused | the file is a JPEG image
png16_interlaced_4096     | make_png16_interlaced_4096 | refused | 4096 x 4096 pixels, larger than the 1024 x 1024
png16_interlaced_1024     | make_png16_interlaced_1024 | runs
shipped_again             | restore                    | runs
"

bad_start_x
BAD_RESET=restore
bad_run_play_cases tiles.png "$CASES"
if win_case_wanted quit; then
    [ -n "$BAD_SHARING" ] || bad_share_launch
    win_case quit bad_quit_shared --ends 0
fi
bad_end_shared
