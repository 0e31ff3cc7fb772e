#!/usr/bin/env bash
# A missing or broken "jap.otf" ends the program with status 255 after saying
# so: the title menu cannot be drawn without it. Each case an "Error" box and
# the same line on stderr naming the file. A font broken while the menu is up
# is found at Play: the game reports it, then the menu that cannot come back.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"

make_missing() { rm -f "$BAD_DATA/jap.otf"; }
make_empty() { : >"$BAD_DATA/jap.otf"; }
make_not_a_font() { head -c 4096 "$BAD_DATA/tiles.png" >"$BAD_DATA/jap.otf.new" && mv "$BAD_DATA/jap.otf.new" "$BAD_DATA/jap.otf"; }
make_truncated() {
    head -c 65536 "$BAD_DATA/jap.otf" >"$BAD_DATA/jap.otf.new" && mv "$BAD_DATA/jap.otf.new" "$BAD_DATA/jap.otf"
}

# case        | maker            | when it breaks
CASES="
missing       | make_missing     | before start
zero_bytes    | make_empty       | before start
not_a_font    | make_not_a_font  | before start
truncated     | make_truncated   | before start
not_a_font    | make_not_a_font  | in the menu
"

win_start_x 640x480x24
while IFS='|' read -r name maker when; do
    name=$(echo $name) maker=$(echo $maker) when=$(echo $when)
    [ -n "$name" ] || continue
    bad_make_dir "font_${name}_${when// /_}"
    : >"$GAME_STDERR"
    bad_stderr_mark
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
