#!/usr/bin/env bash
# Start-up faults around the data: an "extradata.zip" that is no zip or is cut
# short is ignored (the game starts and plays); files found only in the
# archive are used; a "data" that is a plain file, or a directory the game may
# not read, ends the program with status 255 after a box and a stderr line
# naming the directory (and, for the file, saying so); with no X server at all the program ends at once with
# status 255 and a line on stderr.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"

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

# Runs the game as an ordinary user: root reads any directory whatever its mode.
nobody_wrapper() {
    chmod 711 "$WIN_TMP"
    chmod 755 "$BAD_DIR"
    # The leak checker of a sanitized build cannot stop the threads of a
    # process that changed its user; the runs as root check for leaks.
    cat >"$BAD_DIR/as_nobody" <<EOF
#!/bin/sh
export HOME="$BAD_DIR" ASAN_OPTIONS="\${ASAN_OPTIONS:-}:detect_leaks=0"
exec setpriv --reuid=65534 --regid=65534 --clear-groups "$BAD_BIN"
EOF
    chmod 755 "$BAD_DIR/as_nobody"
    echo "$BAD_DIR/as_nobody"
}

# case              | maker                  | outcome            | the reason given
CASES="
zip_not_a_zip       | make_zip_not_a_zip     | plays              |
zip_cut_short       | make_zip_cut_short     | plays              |
zip_is_a_directory  | make_zip_is_a_directory| plays              |
files_only_in_zip   | make_zip_holds_files   | plays              |
data_is_a_file      | make_data_a_file       | refused            | (it is a file, not a directory)
data_unreadable     | make_data_unreadable   | refused_unreadable |
"

win_start_x 640x480x24
while IFS='|' read -r name maker outcome reason; do
    name=$(echo $name) maker=$(echo $maker) outcome=$(echo $outcome) reason=$(echo $reason)
    [ -n "$name" ] || continue
    bad_make_dir "$name"
    : >"$GAME_STDERR"
    bad_stderr_mark
    $maker
    case $outcome in
    plays)
        bad_start_to_menu "$name"
        bad_play_runs "$name"
        bad_quit
        ! grep -q '^plumrae:' "$GAME_STDERR" || win_fail "$name: the game complained: $(cat "$GAME_STDERR")"
        bad_ok "$name: started, played, status 0"
        ;;
    refused)
        win_start_game "$BAD_BIN"
        bad_expect_report "$name" "Cannot run" "$BAD_DATA"
        bad_stderr_since_mark | grep -qF "$reason" ||
            win_fail "$name: the reason is not \"$reason\": $(bad_stderr_since_mark)"
        win_expect_exit 255
        bad_ok "$name: status 255"
        ;;
    refused_unreadable)
        if [ "$(id -u)" -ne 0 ]; then
            win_start_game "$BAD_BIN"
        elif [ -r "$BAD_DATA/haiku.txt" ] && command -v setpriv >/dev/null; then
            echo "  $name: root reads a directory of mode 000, so the game runs as user 65534"
            win_start_game "$(nobody_wrapper)"
        else
            echo "SKIP: $name: running as root, which reads any directory, and setpriv is missing"
            continue
        fi
        # The directory can be mounted, not read: the first file the
        # program needs is the menu's font.
        bad_stderr_mark
        bad_expect_report "$name" "Cannot run" jap.otf
        win_expect_exit 255
        bad_ok "$name: status 255"
        ;;
    esac
done <<<"$CASES"

# No X server: the display cannot be made. Bounded, so a hang fails the test.
bad_make_dir no_x_server
t0=$(bad_now_ms)
status=0
(cd "$WIN_TMP" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$BAD_BIN") >/dev/null 2>"$WIN_TMP/no_x.stderr" ||
    status=$?
elapsed=$(($(bad_now_ms) - t0))
[ "$status" -ne 124 ] || win_fail "no_x_server: still running after 30 s"
[ "$status" -eq 255 ] || win_fail "no_x_server: status $status, expected 255: $(cat "$WIN_TMP/no_x.stderr")"
grep -q '^plumrae: Cannot run: ' "$WIN_TMP/no_x.stderr" ||
    win_fail "no_x_server: no message on stderr: $(cat "$WIN_TMP/no_x.stderr")"
echo "  no_x_server: $(grep '^plumrae:' "$WIN_TMP/no_x.stderr")"
echo "figure: no X server: status 255 after $elapsed ms"
bad_ok "no_x_server: status 255"
