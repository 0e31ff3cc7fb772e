#!/usr/bin/env bash
# A missing or broken "jap.otf" ends the program with status 255 after saying
# so: the title menu cannot be drawn without it. Each case an "Error" box and
# the same line on stderr naming the file. A font broken while the menu is up
# is found at Play: the game reports it, then the menu that cannot come back.
# A named pipe in its place is never opened (that would block for ever): put
# there while the menu is up, it is found by the game at Play and by the menu
# after it, as at start-up. A link to a font elsewhere is followed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"

make_missing() { rm -f "$BAD_DATA/jap.otf"; }
make_empty() { : >"$BAD_DATA/jap.otf"; }
make_not_a_font() { head -c 4096 "$BAD_DATA/tiles.png" >"$BAD_DATA/jap.otf.new" && mv "$BAD_DATA/jap.otf.new" "$BAD_DATA/jap.otf"; }
make_truncated() {
    head -c 65536 "$BAD_DATA/jap.otf" >"$BAD_DATA/jap.otf.new" && mv "$BAD_DATA/jap.otf.new" "$BAD_DATA/jap.otf"
}
# Loading it would block for ever: the game must not open it.
make_named_pipe() { rm -f "$BAD_DATA/jap.otf" && mkfifo "$BAD_DATA/jap.otf"; }
# A font of one's own, linked in from outside the data directory.
make_linked() { mv "$BAD_DATA/jap.otf" "$BAD_DIR/my-font.otf" && ln -s ../my-font.otf "$BAD_DATA/jap.otf"; }

# case        | maker            | when it breaks | what follows
CASES="
missing       | make_missing     | before start   | status 255
zero_bytes    | make_empty       | before start   | status 255
not_a_font    | make_not_a_font  | before start   | status 255
truncated     | make_truncated   | before start   | status 255
linked        | make_linked      | before start   | the menu
not_a_font    | make_not_a_font  | in the menu    | status 255
named_pipe    | make_named_pipe  | in the menu    | status 255
"

win_start_x 640x480x24
while IFS='|' read -r name maker when after; do
    name=$(echo $name) maker=$(echo $maker) when=$(echo $when) after=$(echo $after)
    [ -n "$name" ] || continue
    bad_make_dir "font_${name}_${when// /_}"
    : >"$GAME_STDERR"
    bad_stderr_mark
    if [ "$after" = "the menu" ]; then
        $maker
        bad_start_to_menu "$name"
        bad_quit
        ! grep -q '^plumrae:' "$GAME_STDERR" || win_fail "$name: the game complained: $(cat "$GAME_STDERR")"
        bad_ok "$name, $when: the menu, then status 0"
        continue
    fi
    if [ "$when" = "in the menu" ]; then
        bad_start_to_menu "$name"
        $maker
        bad_press_play
        bad_expect_report "$name, $when (game)" "Cannot start the game" jap.otf
    else
        $maker
        win_start_game "$BAD_BIN"
        win_wait_window || win_fail "$name: no game window"
    fi
    bad_expect_report "$name, $when" "Cannot run" jap.otf
    win_expect_exit 255
    bad_ok "$name, $when: status 255"
done <<<"$CASES"
