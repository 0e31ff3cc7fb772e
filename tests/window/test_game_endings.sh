#!/usr/bin/env bash
# Every way out of a game mid-play brings the title menu back, and the program
# still quits with status 0 afterwards: Escape, the on-screen exit button
# (its highlight shows first), and the window's close box.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"

back_to_menu() {
    game_wait_for other 15 || win_fail "$1 did not leave the game"
    win_game_running || win_fail "the program ended after $1"
    win_wait_colour '#FFFFFF' '' 10 || win_fail "no title menu after $1"
}

win_start_x 1024x768x24
win_start_game
win_wait_window || win_fail "no game window"
win_pointer_into 100 100
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"

game_start_play || win_fail "Play did not show a board"
win_key Escape
back_to_menu "Escape"

game_start_play || win_fail "the second Play did not show a board"
read -r left top < <(game_px 3 413)
read -r right bottom < <(game_px 67 477)
box="$((right - left))x$((bottom - top))+$left+$top"
[ "$(win_count_colour "xwd:$GAME_SHOT" '#FFFFFF' "$box")" -eq 0 ] ||
    win_fail "the exit button is highlighted with the pointer away from it"
read -r x y < <(game_px 35 445)
win_move "$x" "$y"
# The white square behind the icon shows while the pointer is over it.
win_wait_colour '#FFFFFF' "$box" 5 || win_fail "the exit button is not highlighted under the pointer"
win_press
win_release
back_to_menu "the exit button"

game_start_play || win_fail "the third Play did not show a board"
win_send_close "$GAME_WINDOW"
back_to_menu "the close box"

win_key Down Return
win_expect_exit 0
echo "ok: Escape, exit button and close box each return to the menu"
