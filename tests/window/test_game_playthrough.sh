#!/usr/bin/env bash
# A whole game on a 4:3 screen with the seed clock fixed: Play, walk to every
# word tile of every board by clicking, see each poem appear with its card
# centred and dismiss it, and come back to the title menu after the fourth
# board; then Quit with status 0.
#
# The boards are read from the screen, not predicted from the seed: particles
# born during play draw from the boards' generator, so boards 1 to 3 depend on
# the exact tick they are made at. Whatever the tick, the game lays a board out
# again until the character can reach every word tile, so a board read as
# walling one in fails the test. With PLUMRAE_SCREENSHOT_DIR set, the second
# board (one word in the pile) and the first poem are saved there.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"

win_start_x 1024x768x24
win_start_game --fixed-time 1700000000
win_wait_window || win_fail "no game window"
win_pointer_into 100 100
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
read -r card_bottom_px _ < <(game_px 124 0)

game_on_board() {
    local level=$1 words=$2
    if [ -n "${PLUMRAE_SCREENSHOT_DIR:-}" ] && [ "$level" -eq 1 ] && [ "$words" -eq 5 ] &&
        [ ! -f "$PLUMRAE_SCREENSHOT_DIR/board-4x3.png" ]; then
        game_save "$PLUMRAE_SCREENSHOT_DIR/board-4x3.png"
    fi
}

# Each poem's card centred to 3 pixels: the card stands at a whole virtual
# unit, and its white fill stops inside a dark outline.
game_on_poem() {
    local n=$1 left=$2 right=$3 bottom=$4 centre2
    [ "$left" != "-" ] || game_fail "poem $n shows no title card"
    centre2=$((left + right))
    [ $((centre2 - WIN_SCREEN_WIDTH)) -le 6 ] && [ $((WIN_SCREEN_WIDTH - centre2)) -le 6 ] ||
        game_fail "poem $n: card from $left to $right is not centred"
    [ $((bottom - card_bottom_px)) -le 1 ] && [ $((card_bottom_px - bottom)) -le 4 ] ||
        game_fail "poem $n: card bottom at $bottom, expected about $card_bottom_px"
    if [ "$n" -eq 1 ] && [ -n "${PLUMRAE_SCREENSHOT_DIR:-}" ]; then
        game_save "$PLUMRAE_SCREENSHOT_DIR/poem.png"
    fi
}

game_start_play || game_fail "Play did not show a board"
game_play_through mouse $((SECONDS + 540))
[ "$GAME_LEVELS" = " 0 1 2 3" ] || game_fail "boards seen:$GAME_LEVELS"
[ "$GAME_POEMS" -eq 10 ] || game_fail "$GAME_POEMS poems shown, expected 10"

win_wait_colour '#FFFFFF' || game_fail "no title menu after the last board"
win_key Down Return
win_expect_exit 0
echo "ok: four boards, ten poems, back to the menu, quit"
