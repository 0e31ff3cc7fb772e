#!/usr/bin/env bash
# A broken "tiles.png" never takes the game down: Play says what is wrong (an
# "Error" box and the same line on stderr, naming the file) and the title menu
# comes back; once the sheet is good again, Play shows a board. One game
# process lives through every case in turn: the sheet is read afresh at each
# Play.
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
    # A byte inside the first chunk after the header: the file stays its size.
    printf '\xff' | dd of="$SHEET" bs=1 seek=40 conv=notrunc status=none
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
restore() { rm -rf "$SHEET" && cp "$SHIPPED" "$SHEET"; }

# case            | maker                | what Play does
CASES="
missing           | make_missing         | refused
zero_bytes        | make_empty           | refused
truncated         | make_truncated       | refused
png_header_only   | make_png_header_only | refused
damaged_chunk     | make_bad_crc         | refused
not_an_image      | make_not_an_image    | refused
smaller_than_128  | make_small           | refused
huge_16384        | make_huge            | refused
a_directory       | make_directory       | refused
shipped_again     | restore              | runs
"

win_start_x 640x480x24
bad_run_play_cases tiles.png "$CASES"
bad_quit
echo "ok: every broken tiles.png was reported, then a board with the good one, then Quit with status 0"
