#!/usr/bin/env bash
# A whole game from the keyboard alone, on a 4:3 screen with the seed clock
# fixed: Enter chooses Play; the arrow keys on boards 0 and 2 and W, A, S, D on
# boards 1 and 3 walk to every word tile, a tap a cell along the shortest way
# the board shows, and a run of three cells or more by holding the key; Enter
# or Space puts each poem away; after the fourth board the title menu comes
# back, and Down and Enter quit with status 0. The test never moves the
# pointer nor clicks: it stays where the X server put it, in the middle of the
# screen, and the game's outline of the cell under it is all it does.
#
# The game lays a board out again until every word tile can be reached, so a
# board read as walling one in fails the test, as in the playthrough by clicks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"

win_start_x 1024x768x24
win_start_game --fixed-time 1700000000
win_wait_window || win_fail "no game window"
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"

win_key Return
game_wait_for board 30 || game_fail "Enter on Play did not show a board"
game_play_through keys $((SECONDS + 540))
[ "$GAME_LEVELS" = " 0 1 2 3" ] || game_fail "boards seen:$GAME_LEVELS"
[ "$GAME_POEMS" -eq 10 ] || game_fail "$GAME_POEMS poems shown, expected 10"

win_wait_colour '#FFFFFF' || game_fail "no title menu after the last board"
win_key Down Return
win_expect_exit 0
echo "ok: four boards and ten poems from the keyboard alone, back to the menu, quit"
