#!/usr/bin/env bash
# Play, end, Play again twenty times in one run: every game loads its assets
# afresh and releases them, and the program neither crashes nor stalls; then
# Quit ends it with status 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"

GAMES=20

win_start_x 1024x768x24
win_start_game
win_wait_window || win_fail "no game window"
win_pointer_into 100 100
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"

for game in $(seq 1 $GAMES); do
    game_start_play || win_fail "game $game did not show a board"
    win_key Escape
    game_wait_for other 15 || win_fail "game $game did not end on Escape"
    win_wait_colour '#FFFFFF' '' 10 || win_fail "no title menu after game $game"
done

win_key Down Return
win_expect_exit 0
echo "ok: $GAMES games in one run"
