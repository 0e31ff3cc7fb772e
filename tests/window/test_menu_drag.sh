#!/usr/bin/env bash
# Pressing on Play, dragging off and back on and releasing does nothing; the
# next movement hovers Play again; Escape then ends the program with 0.
source "$(dirname "$0")/lib.sh"

win_open_menu
read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#FFFFFF')
px=$((x + w / 2)) py=$((y + h / 2))

win_move "$px" "$py"
win_wait_colour '#000080' "" 5 || win_fail "no hover box on Play"
win_press
sleep 0.2
win_move 100 100
sleep 0.2
win_move "$px" "$py"
sleep 0.2
win_release
sleep 0.5
win_game_running || win_fail "the release after dragging back started something"
win_screenshot "$WIN_TMP/after.png"
[ "$(win_count_colour "$WIN_TMP/after.png" '#000080')" -eq 0 ] || win_fail "Play still hovered"

win_move $((px + 2)) "$py"
win_wait_colour '#000080' "" 5 || win_fail "the next movement did not hover Play"
win_key Escape
win_expect_exit 0
echo "ok: press, drag off and back, release does nothing"
