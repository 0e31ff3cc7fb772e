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

TICK=0.0167 # seconds; a step is 11 ticks

win_start_x 1024x768x24
win_start_game --fixed-time 1700000000
win_wait_window || win_fail "no game window"
win_pointer_into 100 100
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
read -r card_bottom_px _ < <(game_px 124 0)

# Plays one game to its end.
play_game() {
    game_start_play || game_fail "Play did not show a board"
    poems=0
    levels=""
    local last_level=-1 stuck=0 fresh=yes kind a b c d e f g level words centre2
    while [ $SECONDS -lt $deadline ]; do
        [ -n "$fresh" ] || game_look
        fresh=""
        read -r kind a b c d e f g <<<"$GAME_SEEN"
        case $kind in
        board)
            level=$a words=$b
            if [ "$level" != "$last_level" ]; then
                [ "$level" -eq $((last_level + 1)) ] ||
                    game_fail "board $level came after board $last_level"
                [ "$words" -eq $((3 * (level + 1))) ] ||
                    game_fail "board $level shows $words word tiles, expected $((3 * (level + 1)))"
                levels="$levels $level"
                last_level=$level
            fi
            if [ -n "${PLUMRAE_SCREENSHOT_DIR:-}" ] && [ "$level" -eq 1 ] && [ "$words" -eq 5 ] &&
                [ ! -f "$PLUMRAE_SCREENSHOT_DIR/board-4x3.png" ]; then
                game_save "$PLUMRAE_SCREENSHOT_DIR/board-4x3.png"
            fi
            [ "$e" != walled ] || game_fail "board $level read as walling a word tile in, which the game never lays out: $GAME_SEEN"
            if [ "$e" = "-" ]; then
                # Mid-step, or the character hidden under petals: look again.
                stuck=$((stuck + 1))
                [ $stuck -lt 40 ] || game_fail "the character is not found: $GAME_SEEN"
                sleep 0.2
                continue
            fi
            stuck=0
            win_click "$e" "$f"
            game_park
            # Not a wait the test relies on: while the character walks the
            # board is not read again. On a slower machine the next look finds
            # it mid-step and looks again.
            sleep "$(awk -v n="$g" -v t=$TICK 'BEGIN { print (n * 11 + 12) * t + 0.15 }')"
            ;;
        poem)
            poems=$((poems + 1))
            [ "$a" != "-" ] || game_fail "poem $poems shows no title card"
            # Centred to 3 pixels: the card stands at a whole virtual unit,
            # and its white fill stops inside a dark outline.
            centre2=$((a + b))
            [ $((centre2 - WIN_SCREEN_WIDTH)) -le 6 ] && [ $((WIN_SCREEN_WIDTH - centre2)) -le 6 ] ||
                game_fail "poem $poems: card from $a to $b is not centred"
            [ $((c - card_bottom_px)) -le 1 ] && [ $((card_bottom_px - c)) -le 4 ] ||
                game_fail "poem $poems: card bottom at $c, expected about $card_bottom_px"
            if [ $poems -eq 1 ] && [ -n "${PLUMRAE_SCREENSHOT_DIR:-}" ]; then
                game_save "$PLUMRAE_SCREENSHOT_DIR/poem.png"
            fi
            # The pointer is parked: this click closes the poem and nothing else.
            win_press
            win_release
            game_wait_while poem 10 || game_fail "poem $poems stayed after a click"
            fresh=yes
            ;;
        other)
            return 0
            ;;
        esac
    done
    game_fail "the game did not end in time ($poems poems, boards$levels)"
}

deadline=$((SECONDS + 540))
play_game
[ "$levels" = " 0 1 2 3" ] || game_fail "boards seen:$levels"
[ $poems -eq 10 ] || game_fail "$poems poems shown, expected 10"

win_wait_colour '#FFFFFF' || game_fail "no title menu after the last board"
win_key Down Return
win_expect_exit 0
echo "ok: four boards, ten poems, back to the menu, quit"
