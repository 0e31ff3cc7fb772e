#!/usr/bin/env bash
# A broken "haiku.txt" never takes the game down: either the game mends the
# file and plays, or it says what is wrong (an "Error" box and the same line on
# stderr, naming the file and the cause) and the title menu comes back. One
# game process lives through every case in turn, as a modder's would while
# they edit the file between games: the collection is read afresh at each
# Play. Its peak resident memory stays under 300 MB throughout, odd files (a
# sparse 100 GB file, /dev/zero, a named pipe) among them.
#
# Also: a title of 10,000 characters gets a clipped card on the poem screen,
# drawn smaller to fit the screen with its side room kept, and centred
# (long_title_card), and 100,000 poems start a game about as fast as the
# shipped file (play_time: the two figures are printed, not judged). Then
# Escape in the menu ends the program with status 0 (quit).
#
# Each row is a case that passes or fails on its own; after a failure the next
# case gets a fresh game. bash test_bad_haiku.sh [CASE...], or
# WIN_CASES="CASE..." ctest -R window_bad_haiku.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

bad_make_dir haiku
SHIPPED="$WIN_TMP/shipped_haiku.txt"
cp "$BAD_DATA/haiku.txt" "$SHIPPED"
POEMS="$BAD_DATA/haiku.txt"

make_empty() { : >"$POEMS"; }
make_blank_lines() { printf '\n \n\t\n\n\n\n\n\n\n' >"$POEMS"; }
# One whole poem and three lines of the next.
make_seven_lines() { head -n 7 "$SHIPPED" >"$POEMS"; }
make_bad_bytes() {
    { printf 'Bad\xff\xfe bytes\n\xc3(one\000two\nthree\x80\nfour\xed\xa0\x80\n'; cat "$SHIPPED"; } >"$POEMS"
}
make_only_bytes_nul() { head -c 4096 /dev/zero >"$POEMS"; }
make_ten_mb_line() { head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' 'x' >"$POEMS"; }
make_ten_mb_verse() {
    {
        printf 'Long verse\n'
        head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' 'y'
        printf '\nsecond\nthird\n'
        cat "$SHIPPED"
    } >"$POEMS"
}
make_long_title() {
    python3 -c 'import sys; sys.stdout.write("\u6885" * 10000 + "\none\ntwo\nthree\n")' >"$POEMS"
    cat "$SHIPPED" >>"$POEMS"
}
make_many_poems() {
    python3 - "$POEMS" <<'EOF'
import sys
with open(sys.argv[1], "w", encoding="utf-8") as f:
    for i in range(100000):
        f.write(f"Poem {i}\nfirst verse {i}\nsecond verse {i}\nthird verse {i}\n")
EOF
}
make_missing() { rm -f "$POEMS"; }
make_directory() { rm -f "$POEMS" && mkdir "$POEMS"; }
# Odd files: only the first 16 MB of a sparse 100 GB file is read, and what is
# no plain file is never opened (opening a named pipe would block for ever).
make_sparse_100g() { rm -rf "$POEMS" && : >"$POEMS" && truncate -s 100G "$POEMS"; }
make_link_to_zeros() { rm -rf "$POEMS" && ln -s /dev/zero "$POEMS"; }
make_named_pipe() { rm -rf "$POEMS" && mkfifo "$POEMS"; }
# The common way to try one's own poems: a link out of the data directory.
make_link_to_own() { cp "$SHIPPED" "$BAD_DIR/my-haiku.txt" && rm -rf "$POEMS" && ln -s ../my-haiku.txt "$POEMS"; }
# Files from other editors.
make_byte_order_mark() { { printf '\xef\xbb\xbf'; cat "$SHIPPED"; } >"$POEMS"; }
make_utf16() {
    python3 -c 'import sys; open(sys.argv[2], "w", encoding="utf-16").write(open(sys.argv[1], encoding="utf-8").read())' \
        "$SHIPPED" "$POEMS"
}
make_cr_only() { tr '\n' '\r' <"$SHIPPED" >"$POEMS"; }
restore() { rm -rf "$POEMS" && cp "$SHIPPED" "$POEMS"; }

# case           | maker                | what Play does | what the message says
CASES="
empty            | make_empty           | refused | holds no complete poem
blank_lines      | make_blank_lines     | refused | holds no complete poem
seven_lines      | make_seven_lines     | runs
bad_utf8_and_nul | make_bad_bytes       | runs
only_nul_bytes   | make_only_bytes_nul  | refused | holds no complete poem
ten_mb_line      | make_ten_mb_line     | refused | holds no complete poem
ten_mb_verse     | make_ten_mb_verse    | runs
long_title       | make_long_title      | runs
many_poems       | make_many_poems      | runs
missing          | make_missing         | refused | not found
a_directory      | make_directory       | refused | a directory, not a file
sparse_100g      | make_sparse_100g     | refused | line 1 does not end within the first 16 MB
link_to_zeros    | make_link_to_zeros   | refused | a device, not a file
named_pipe       | make_named_pipe      | refused | a named pipe (FIFO), not a file
link_to_own      | make_link_to_own     | runs
byte_order_mark  | make_byte_order_mark | runs
utf16            | make_utf16           | refused | UTF-16
cr_only          | make_cr_only         | refused | carriage return alone
shipped_again    | restore              | runs
"

bad_start_x
BAD_RESET=restore
bad_run_play_cases haiku.txt "$CASES"

# Play to the first board, the better of two tries, so a Return that was not
# taken costs nothing.
play_time_ms() {
    local t0 try best=""
    for try in 1 2; do
        t0=$(bad_now_ms)
        bad_press_play >/dev/null
        game_park
        game_wait_for board 60 || win_fail "$1: Play did not show a board"
        t0=$(($(bad_now_ms) - t0))
        [ -z "$best" ] || [ "$t0" -lt "$best" ] && best=$t0
        win_pointer_into 5 5
        win_key Escape
        bad_wait_menu || win_fail "$1: Escape did not bring the title menu back"
    done
    echo "$best"
}

# Start-up time: Play to the first board, shipped file against 100,000 poems.
play_time() {
    local shipped_ms many_ms
    bad_need_menu play_time
    restore
    shipped_ms=$(play_time_ms shipped) || exit 1
    make_many_poems
    many_ms=$(play_time_ms many_poems) || exit 1
    echo "figure: Play to board: shipped collection ${shipped_ms} ms, 100,000 poems ${many_ms} ms"
}

# The card of a 10,000-character title is clipped to the screen, never missing.
long_title_card() {
    local left right room
    bad_need_menu long_title_card
    restore
    make_long_title
    bad_press_play
    game_park
    game_wait_for board 60 || win_fail "long_title_card: Play did not show a board"
    bad_reveal_poem 90 || win_fail "long_title_card: no poem was revealed"
    read -r _ left right _ <<<"$GAME_SEEN"
    [ -n "${PLUMRAE_SCREENSHOT_DIR:-}" ] && game_save "$PLUMRAE_SCREENSHOT_DIR/long_title_card.png"
    [ "$left" != "-" ] || win_fail "long_title_card: the poem screen shows no title card"
    # Ten units of room at either side (POEM_SHRUNK_SIDE_ROOM), in pixels.
    read -r room _ < <(game_px 10 0)
    [ "$left" -ge $((room - 2)) ] && [ "$left" -le $((room + 2)) ] &&
        [ "$right" -ge $((WIN_SCREEN_WIDTH - room - 3)) ] && [ "$right" -le $((WIN_SCREEN_WIDTH - room + 1)) ] ||
        win_fail "long_title_card: the card spans $left to $right, not the screen's width less $room at either side"
    echo "  long_title_card: the card spans the screen less its side room ($left to $right)"
    win_pointer_into 5 5
    win_key Escape
    bad_wait_menu || win_fail "long_title_card: Escape did not bring the title menu back"
}

if bad_any_wanted play_time long_title_card quit; then
    # Only these were picked: the table's game was never started.
    [ -n "$BAD_SHARING" ] || bad_share_launch
    win_case play_time play_time
    win_case long_title_card long_title_card
    win_case quit bad_quit_shared --ends 0
fi
bad_end_shared
