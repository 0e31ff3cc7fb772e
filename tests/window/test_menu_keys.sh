#!/usr/bin/env bash
# Down moves the selection to Quit (the white row moves down) and Enter ends
# the program with status 0.
source "$(dirname "$0")/lib.sh"

win_open_menu
read -r _ play_y _ _ < <(win_colour_box "$WIN_TMP/menu.png" '#FFFFFF')

win_key Down
sleep 0.3
win_screenshot "$WIN_TMP/quit.png"
read -r _ quit_y _ _ < <(win_colour_box "$WIN_TMP/quit.png" '#FFFFFF')
[ "$quit_y" -gt "$play_y" ] || win_fail "Down did not select Quit (white row at $play_y, then $quit_y)"

win_key Return
win_expect_exit 0
echo "ok: Down then Enter quits"
