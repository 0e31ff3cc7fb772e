#!/usr/bin/env bash
# Start-up faults around the data: an "extradata.zip" that is no zip, is cut
# short or is a named pipe is ignored (the game starts and plays); files found
# only in the archive are used, an entry that inflates to 3 GiB of NUL bytes
# and one whose directory claims 64 GiB among them (the first refused at Play,
# the second played, both in little memory); a "data" that is a plain file, a
# named pipe, or a directory the game may not read, ends the program with
# status 255 after a box and a stderr line naming the directory (and saying
# what it is); so does a frame timer or event queue that cannot be created.
# Files the player may not read are told as such at Play. With no X server at
# all the program ends at once with status 255 and a line on stderr; on an X
# server without OpenGL, or with a screen of 8-bit colour, after a box that
# names that cause.
#
# Launches. The archive is opened, and "data" mounted, at start-up, and the
# timer and the queue are made there: each of those rows starts a game of its
# own. The files the player may not read are found at Play, so those rows
# share one game (then Escape ends it with status 0: unreadable_quit).
#
# Each row is a case that passes or fails on its own. bash
# test_bad_data_dir.sh [CASE...], or WIN_CASES="CASE..." ctest -R
# window_bad_data_dir.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

make_zip_not_a_zip() { printf 'PK\003\004 and then nothing a zip would have\n' >"$BAD_DIR/extradata.zip"; }
make_zip_cut_short() {
    (cd "$BAD_DATA" && zip -q -0 "$WIN_TMP/whole.zip" haiku.txt tiles.png jap.otf)
    head -c $(($(stat -c %s "$WIN_TMP/whole.zip") / 2)) "$WIN_TMP/whole.zip" >"$BAD_DIR/extradata.zip"
    rm -f "$WIN_TMP/whole.zip"
}
make_zip_is_a_directory() { mkdir "$BAD_DIR/extradata.zip"; }
# The poems and the sheet only in the archive; the font stays in "data".
make_zip_holds_files() {
    (cd "$BAD_DATA" && zip -q -m "$BAD_DIR/extradata.zip" haiku.txt tiles.png)
}
make_data_a_file() { rm -rf "$BAD_DATA" && echo "not a directory" >"$BAD_DATA"; }
make_data_unreadable() { chmod 000 "$BAD_DATA"; }
make_data_a_named_pipe() { rm -rf "$BAD_DATA" && mkfifo "$BAD_DATA"; }
make_zip_a_named_pipe() { mkfifo "$BAD_DIR/extradata.zip"; }

# write_zip NAME SOURCE SIZE...: an archive holding each NAME, deflated;
# SOURCE is a file to take, or "zeros" for SIZE NUL bytes; the directory
# claims SIZE bytes whatever the data holds (in zip64 fields when it takes
# them). The zeros are deflated a megabyte at a time and the block repeated,
# so 3 GiB costs a moment; their CRC is left out, as nothing reads that far.
write_zip() {
    python3 - "$BAD_DIR/extradata.zip" "$@" <<'EOF'
import struct, sys, zlib
out, args = sys.argv[1], sys.argv[2:]
body, directory = b"", b""
for i in range(0, len(args), 3):
    name, source, size = args[i].encode(), args[i + 1], int(args[i + 2])
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    if source == "zeros":
        mib = b"\0" * (1 << 20)
        first = packer.compress(mib) + packer.flush(zlib.Z_FULL_FLUSH)
        again = packer.compress(mib) + packer.flush(zlib.Z_FULL_FLUSH)
        data, crc = first + again * (size // len(mib) - 1) + packer.flush(), 0
    else:
        raw = open(source, "rb").read()
        data, crc = packer.compress(raw) + packer.flush(), zlib.crc32(raw)
    zip64 = size >= 0xFFFFFFFF
    version = 45 if zip64 else 20
    extra = struct.pack("<HHQQ", 1, 16, size, len(data)) if zip64 else b""
    csize, usize = (0xFFFFFFFF, 0xFFFFFFFF) if zip64 else (len(data), size)
    fields = (version, 0, 8, 0, 0x21, crc, csize, usize, len(name), len(extra))
    directory += struct.pack("<IH", 0x02014B50, version) + struct.pack("<HHHHHIIIHH", *fields)
    directory += struct.pack("<HHHII", 0, 0, 0, 0, len(body)) + name + extra
    body += struct.pack("<I", 0x04034B50) + struct.pack("<HHHHHIIIHH", *fields) + name + extra
    body += data
entries = len(args) // 3
directory_at = len(body)
body += directory
record_at = len(body)
body += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, entries, entries,
                    len(directory), directory_at)
body += struct.pack("<IIQI", 0x07064B50, 0, record_at, 1)
body += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, entries, entries, len(directory),
                    directory_at, 0)
open(out, "wb").write(body)
EOF
}
# An archive of 3 MB whose haiku.txt inflates to 3 GiB of NUL bytes, and
# whose directory claims 64 GiB for the real sheet; "data" has neither file.
make_zip_odd_entries() {
    write_zip haiku.txt zeros $((3 << 30)) tiles.png "$BAD_DATA/tiles.png" $((64 << 30)) &&
        rm -f "$BAD_DATA/haiku.txt" "$BAD_DATA/tiles.png"
}
FAIL_CREATE=""
make_no_timer() { FAIL_CREATE=timer; }
make_no_queue() { FAIL_CREATE=queue; }

# Starts the game with the library that makes its FAIL_CREATE fail.
failing_wrapper() {
    cat >"$BAD_DIR/failing" <<EOF
#!/bin/sh
export LD_PRELOAD="$PLUMRAE_FAIL_CREATE_LIB" PLUMRAE_FAIL_CREATE=$FAIL_CREATE
exec "$BAD_BIN"
EOF
    chmod 755 "$BAD_DIR/failing"
    echo "$BAD_DIR/failing"
}

# case              | maker                       | outcome            | the reason given
CASES="
zip_not_a_zip       | make_zip_not_a_zip          | plays              |
zip_cut_short       | make_zip_cut_short          | plays              |
zip_is_a_directory  | make_zip_is_a_directory     | plays              |
zip_is_a_named_pipe | make_zip_a_named_pipe       | starts             |
files_only_in_zip   | make_zip_holds_files        | plays              |
zip_odd_entries     | make_zip_odd_entries        | zip_entries        | haiku.txt: line 1 does not end within the first 16 MB
data_is_a_file      | make_data_a_file            | refused            | (it is a file, not a directory)
data_is_a_pipe      | make_data_a_named_pipe      | refused            | (it is a named pipe (FIFO), not a directory)
data_unreadable     | make_data_unreadable        | refused_unreadable |
no_frame_timer      | make_no_timer               | refused_at_start   | The frame timer could not be created.
no_event_queue      | make_no_queue               | refused_at_start   | The event queue could not be created.
"

# One row, in its case's subshell, with a game of its own.
data_row() {
    local name=$ROW_NAME outcome=$ROW_OUTCOME reason=$ROW_REASON
    bad_make_dir "$name"
    : >"$GAME_STDERR"
    bad_stderr_mark
    $ROW_MAKER || win_fail "$name: could not make the data ($ROW_MAKER)"
    case $outcome in
    plays)
        bad_start_to_menu "$name"
        bad_play_runs "$name"
        bad_check_memory "$name"
        bad_quit
        ! grep -q '^plumrae:' "$GAME_STDERR" || win_fail "$name: the game complained: $(cat "$GAME_STDERR")"
        echo "  $name: started, played, status 0"
        ;;
    starts)
        bad_start_to_menu "$name"
        bad_quit
        echo "  $name: started, status 0"
        ;;
    zip_entries)
        # The poems of 3 GiB are refused; with poems in "data" again, which
        # win over the archive's, the sheet that claims 64 GiB plays.
        bad_start_to_menu "$name"
        bad_play_refused "$name, haiku.txt of 3 GiB" "$reason"
        bad_check_memory "$name"
        win_copy_data "$BAD_DATA" haiku.txt
        bad_play_runs "$name, tiles.png said to be 64 GiB"
        bad_check_memory "$name"
        echo "figure: $name: peak resident memory $(($(bad_peak_kb) / 1024)) MB"
        bad_quit
        echo "  $name: the poems refused, the sheet played, status 0"
        ;;
    refused_at_start)
        win_start_game "$(failing_wrapper)"
        bad_expect_report "$name" "Cannot run" "$reason"
        win_expect_exit 255
        ;;
    refused)
        win_start_game "$BAD_BIN"
        bad_expect_report "$name" "Cannot run" "$BAD_DATA"
        bad_stderr_since_mark | grep -qF "$reason" ||
            win_fail "$name: the reason is not \"$reason\": $(bad_stderr_since_mark)"
        win_expect_exit 255
        ;;
    refused_unreadable)
        if [ "$(id -u)" -ne 0 ]; then
            win_start_game "$BAD_BIN"
        elif [ -r "$BAD_DATA/haiku.txt" ] && command -v setpriv >/dev/null; then
            echo "  $name: root reads a directory of mode 000, so the game runs as user 65534"
            win_start_game "$(bad_nobody_wrapper)"
        else
            echo "SKIP: $name: running as root, which reads any directory, and setpriv is missing"
            exit 77
        fi
        # The directory can be mounted, not read: the first file the
        # program needs is the menu's font.
        bad_stderr_mark
        bad_expect_report "$name" "Cannot run" jap.otf
        win_expect_exit 255
        ;;
    *) win_fail "$name: no outcome \"$outcome\" in the table" ;;
    esac
}

bad_start_x
while IFS='|' read -r ROW_NAME ROW_MAKER ROW_OUTCOME ROW_REASON; do
    ROW_NAME=$(echo $ROW_NAME) ROW_MAKER=$(echo $ROW_MAKER) ROW_OUTCOME=$(echo $ROW_OUTCOME)
    ROW_REASON=$(echo $ROW_REASON)
    [ -n "$ROW_NAME" ] || continue
    win_case "$ROW_NAME" data_row </dev/null
done <<<"$CASES"

# Files the player may not read, each found at Play and told as such, in one
# game run as an ordinary user (root reads a file whatever its mode).
UNREADABLE="
haiku_mode_000 | haiku.txt
tiles_mode_000 | tiles.png
"
readable_again() { chmod 644 "$BAD_DATA/haiku.txt" "$BAD_DATA/tiles.png"; }
unreadable_row() {
    bad_need_menu "$ROW_NAME"
    chmod 000 "$BAD_DATA/$ROW_FILE"
    bad_play_refused "$ROW_NAME" "$ROW_FILE" "$ROW_FILE: cannot be opened (permission denied)"
    chmod 644 "$BAD_DATA/$ROW_FILE"
}
if bad_any_wanted haiku_mode_000 tiles_mode_000 unreadable_quit; then
    bad_make_dir unreadable_files
    runner=""
    if [ "$(id -u)" -ne 0 ]; then
        runner=$BAD_BIN
    elif command -v setpriv >/dev/null; then
        echo "  unreadable files: root reads a file of mode 000, so the game runs as user 65534"
        runner=$(bad_nobody_wrapper)
    else
        echo "SKIP: unreadable files: running as root, which reads any file, and setpriv is missing"
    fi
    if [ -n "$runner" ]; then
        BAD_BIN=$runner
        BAD_RESET=readable_again
        bad_share_launch
        while IFS='|' read -r ROW_NAME ROW_FILE; do
            ROW_NAME=$(echo $ROW_NAME) ROW_FILE=$(echo $ROW_FILE)
            [ -n "$ROW_NAME" ] || continue
            win_case "$ROW_NAME" unreadable_row </dev/null
        done <<<"$UNREADABLE"
        win_case unreadable_quit bad_quit_shared --ends 0
        bad_end_shared
    fi
fi

# No X server: the display cannot be made. Bounded, so a hang fails the test.
no_x_server() {
    local t0 status=0 elapsed
    bad_make_dir no_x_server
    t0=$(bad_now_ms)
    (cd "$WIN_TMP" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$BAD_BIN") >/dev/null 2>"$WIN_TMP/no_x.stderr" ||
        status=$?
    elapsed=$(($(bad_now_ms) - t0))
    [ "$status" -ne 124 ] || win_fail "no_x_server: still running after 30 s"
    [ "$status" -eq 255 ] || win_fail "no_x_server: status $status, expected 255: $(cat "$WIN_TMP/no_x.stderr")"
    grep -q '^plumrae: Cannot run: ' "$WIN_TMP/no_x.stderr" ||
        win_fail "no_x_server: no message on stderr: $(cat "$WIN_TMP/no_x.stderr")"
    echo "  no_x_server: $(grep '^plumrae:' "$WIN_TMP/no_x.stderr")"
    echo "figure: no X server: status 255 after $elapsed ms"
}
win_case no_x_server no_x_server

# An X server the game cannot draw on: one without OpenGL (GLX), one whose
# screen has 8-bit colour maps and no true colour. The start-up box says which,
# and the program ends with status 255. Each has an X server of its own.
display_refused() {
    local name=$1 cause=$2 t0
    shift 2
    bad_make_dir "$name"
    : >"$GAME_STDERR"
    bad_stderr_mark
    win_start_x "$@"
    t0=$(bad_now_ms)
    win_start_game "$BAD_BIN"
    bad_expect_report "$name" "Cannot run" "Can not create the display. The X server $DISPLAY $cause"
    echo "figure: $name: start to the box $((BAD_BOX_SEEN_MS - t0)) ms"
    win_expect_exit 255
}
no_opengl() { display_refused no_opengl "offers no OpenGL" 640x480x24 -extension GLX; }
eight_bit_screen() { display_refused eight_bit_screen "has a screen of 8-bit colour" 640x480x8; }
win_case no_opengl no_opengl
win_case eight_bit_screen eight_bit_screen
