#!/usr/bin/env bash
# Down moves the selection to Quit (the white row moves down) and Enter ends
# the program with status 0.
source "$(dirname "$0")/lib.sh"

win_start_x
win_start_game
win_wait_window || win_fail "no game window"
# Keep the pointer clear of the items, so no hover changes the selection.
win_pointer_into 100 100
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
sleep 0.2
win_screenshot "$WIN_TMP/play.png"
read -r _ play_y _ _ < <(win_colour_box "$WIN_TMP/play.png" '#FFFFFF')

win_key Down
sleep 0.3
win_screenshot "$WIN_TMP/quit.png"
read -r _ quit_y _ _ < <(win_colour_box "$WIN_TMP/quit.png" '#FFFFFF')
[ "$quit_y" -gt "$play_y" ] || win_fail "Down did not select Quit (white row at $play_y, then $quit_y)"

win_key Return
win_expect_exit 0
echo "ok: Down then Enter quits"
