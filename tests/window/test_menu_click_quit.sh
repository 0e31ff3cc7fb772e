#!/usr/bin/env bash
# Moving onto Quit hovers it (navy box) and a click on it ends the program with 0.
source "$(dirname "$0")/lib.sh"

win_open_menu
# Quit is the half-white row while Play is selected.
read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#808080')
[ "$w" -gt 0 ] || win_fail "no Quit row found"
qx=$((x + w / 2)) qy=$((y + h / 2))

win_move "$qx" "$qy"
win_wait_colour '#000080' "" 5 || win_fail "no hover box on Quit"
win_click "$qx" "$qy"
win_expect_exit 0
echo "ok: a click on Quit quits"
